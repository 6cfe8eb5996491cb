#include "browser_test.h"

#include <fstream>
#include <iterator>

#include "framework/vnVrTrst/trust_list.h"
#include "winplat/registry.h"

namespace browsertest {

std::filesystem::path SourceFolder() { return VN_SOURCE_DIR; }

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

void FirefoxMachineTest::SetUp() {
  BrowserTest::SetUp();
  std::filesystem::create_directories(machineRoot() / "install" / "mui" / "1033");
  std::filesystem::create_directories(machineRoot() / "appdata");
  std::filesystem::copy_file(BinFolder() / "qtFFPlgn.dll", machineRoot() / "install" / "qtFFPlgn.dll");
  std::filesystem::copy_file(BinFolder() / "qtUICtlr.loc",
                             machineRoot() / "install" / "mui" / "1033" / "qtUICtlr.loc");
  HKEY appPaths = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", 0, nullptr,
                            0, KEY_WRITE, nullptr, &appPaths, nullptr),
            0);
  RegCloseKey(appPaths);
  ASSERT_TRUE(vnvrtrst::TrustFile(BinFolder() / "vnSet.dll"));
  settingsRunning_ = std::make_unique<vnLib::CMutex>();
  settingsRunning_->Create(nullptr, u"vnSetMgr_Running");
}

std::filesystem::path FirefoxMachineTest::MakeInstall(const std::string& name) {
  const std::filesystem::path folder = machineRoot() / name;
  std::filesystem::create_directories(folder / "extensions");
  WriteText(folder / "firefox.exe", "");
  return folder;
}

void FirefoxMachineTest::AddInstall(const char16_t* key, const char16_t* version,
                                    const std::u16string& folder) {
  SetRegistryString(HKEY_LOCAL_MACHINE, (std::u16string(key) + u"\\" + version + u"\\Main").c_str(),
                    u"Install Directory", folder.c_str());
}

std::filesystem::path FirefoxMachineTest::ExtensionDir() const {
  return machineRoot() / "appdata" / "qtFFPlgn";
}

}  // namespace browsertest
