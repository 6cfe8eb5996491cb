// Writing settings data files for the tests: UTF-16 little-endian text after the
// byte-order mark, as the definitions carry them. Use from the test's thread.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vntest {

// The bytes of `text` as UTF-16LE, each character as two bytes.
inline std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Writes `bytes` as the file `path`.
inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// Writes `text` as a settings data file: the byte-order mark, then the text.
inline void WriteVnsFile(const std::filesystem::path& path, std::u16string_view text) {
  WriteBytes(path, "\xFF\xFE" + Utf16Bytes(text));
}

}  // namespace vntest
