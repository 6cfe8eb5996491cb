/*
 * Builds resource test data: StringBlock makes the bytes of one block, and WriteResourceContainer
 * stores given bytes under given names without checking either.
 */
#include "crafted_resources.h"

#include <zip.h>

#include <gtest/gtest.h>

namespace vntest {

void WriteResourceContainer(const std::filesystem::path& path, const ResourceEntries& entries,
                            bool store) {
  std::filesystem::create_directories(path.parent_path());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << path;
  for (const auto& [name, data] : entries) {
    // The final 0 leaves the buffer with the caller; libzip reads it in zip_close, so entries must
    // stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << name;
    if (store) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(archive), 0) << path;
}

std::string StringBlock(const std::map<int, std::u16string>& strings) {
  std::u16string units;
  // All sixteen slots are written, an absent one as a lone zero length. {1: "Hi"} gives 0, 2, 'H',
  // 'i' and fourteen zeros: 18 units, 36 bytes.
  for (int index = 0; index < 16; ++index) {
    const auto found = strings.find(index);
    const std::u16string text = found == strings.end() ? u"" : found->second;
    units += static_cast<char16_t>(text.size());
    units += text;
  }
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

}  // namespace vntest
