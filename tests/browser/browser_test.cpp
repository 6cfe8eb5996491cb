#include "browser_test.h"

#include <fstream>
#include <iterator>

#include "winplat/registry.h"

namespace browsertest {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void SetRegistryString(HKEY__* root, const char16_t* key, const char16_t* name,
                       const char16_t* value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr), 0);
  RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>((winplat::WideLength(value) + 1) * sizeof(char16_t)));
  RegCloseKey(opened);
}

}  // namespace browsertest
