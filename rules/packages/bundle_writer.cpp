// Writing the rule-file bundle: every listed file is read whole into the plain form,
// which is compressed, enciphered and written beside the output, then renamed over it;
// any failure removes the output.

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <new>

#include "frame/trace.h"
#include "rules/io/rule_files.h"
#include "rules/io/scoped_file.h"
#include "rules/packages/rule_bundle.h"
#include "rules/rules_cipher.h"
#include "winplat/lasterror.h"

VN_TRACE_UNIT(0x41f9c2d7, 0x6a0e, 0x4d83, 0x9c, 0x15, 0xe2, 0x7b, 0x08, 0xa6, 0xd4, 0x39);

namespace rules {
namespace {

constexpr size_t kLengthBytes = 4;

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (size_t i = 0; i < kLengthBytes; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Appends one item (its length, then its bytes); false when it would pass the bound.
bool AppendItem(std::vector<uint8_t>& plain, const std::string& item) {
  if (item.size() > kMaxBundleBytes ||
      kMaxBundleBytes - item.size() < plain.size() + kLengthBytes) {
    return false;
  }
  AppendU32(plain, static_cast<uint32_t>(item.size()));
  plain.insert(plain.end(), item.begin(), item.end());
  return true;
}

// The plain form of the bundle of `paths`; false when a file cannot be read or the
// bundle outgrows the bound.
bool BuildPlainBundle(const std::vector<std::string>& paths, std::vector<uint8_t>& plain) {
  if (paths.size() > std::numeric_limits<uint32_t>::max()) return false;
  AppendU32(plain, static_cast<uint32_t>(paths.size()));
  for (const std::string& path : paths) {
    std::string contents;
    if (!ReadWholeFile(path, contents)) {
      VN_TRACE_ERROR(10, "WriteBundle: cannot read", path);
      return false;
    }
    if (!AppendItem(plain, path) || !AppendItem(plain, contents)) {
      VN_TRACE_ERROR(11, "WriteBundle: bundle too large", path);
      return false;
    }
  }
  return true;
}

// The enciphered zlib stream of `plain`, no longer than `plain`.
bool CompressAndEncipher(const std::vector<uint8_t>& plain, std::vector<uint8_t>& packed) {
  packed.assign(plain.size() + 1, 0);
  uLongf packedSize = plain.size();
  const int zlibResult =
      compress2(packed.data(), &packedSize, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION);
  if (zlibResult != Z_OK) {
    VN_TRACE_ERROR(12, "WriteBundle: compression failed", zlibResult);
    return false;
  }
  packed.resize(packedSize);
  if (!Encrypt(packed.data(), packed.size())) {
    VN_TRACE_ERROR(13, "WriteBundle: cannot encipher");
    return false;
  }
  return true;
}

}  // namespace

bool WriteBundle(const std::vector<std::string>& paths, const std::string& outputPath) {
  if (paths.empty() || outputPath.empty()) return false;
  ReplacingFile output(outputPath);
  if (!output.IsOpen()) {
    VN_TRACE_ERROR(14, "WriteBundle: cannot create", outputPath, GetLastError());
    return false;
  }
  bool written = false;
  try {
    std::vector<uint8_t> plain;
    std::vector<uint8_t> packed;
    written = BuildPlainBundle(paths, plain) && CompressAndEncipher(plain, packed) &&
              output.Write(packed.data(), packed.size()) && output.Commit();
  } catch (const std::bad_alloc&) {
    VN_TRACE_ERROR(15, "WriteBundle: out of memory", outputPath);
  }
  if (!written) {
    VN_TRACE_ERROR(16, "WriteBundle: failed", outputPath, GetLastError());
    DeleteFileAt(outputPath);
  }
  return written;
}

}  // namespace rules
