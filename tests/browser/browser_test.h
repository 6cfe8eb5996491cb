// Fixtures of the browser-integration tests: a fresh machine root with the core module
// bound; and a machine with the settings service running, the product's resource modules
// installed and Firefox installs made on request.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bin_folder.h"
#include "core_module.h"
#include "machine_root.h"
#include "vnLib/SyncObjects.h"
#include "winplat/text.h"

namespace browsertest {

using vntest::BinFolder;

// The registry key of the Firefox installs.
inline constexpr char16_t kFirefox[] = u"SOFTWARE\\Mozilla\\Mozilla Firefox";

inline std::u16string Wide(const std::filesystem::path& path) {
  return winplat::Utf8ToWide(path.string());
}

// The project's source folder.
std::filesystem::path SourceFolder();
// Writes `text` as the whole file at `path` (folders created).
void WriteText(const std::filesystem::path& path, const std::string& text);
// The whole file at `path`; "<missing>" when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
// Sets a REG_SZ value under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER, creating the key.
void SetRegistryString(HKEY__* root, const char16_t* key, const char16_t* name,
                       const char16_t* value);

class BrowserTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override { ASSERT_TRUE(vntest::BindCoreModule()); }
};

// "qtFFPlgn.dll" in "%INSTALLDIR%", "qtUICtlr.loc" in "%MUIDIR%/1033", the "%APPDATA%"
// folder, the App Paths key,
// vnSet.dll trusted and the settings service running.
class FirefoxMachineTest : public BrowserTest {
 protected:
  void SetUp() override;

  // An install folder with "firefox.exe" and "extensions".
  std::filesystem::path MakeInstall(const std::string& name);
  // Lists `folder` as install `version` under HKLM `key`.
  void AddInstall(const char16_t* key, const char16_t* version, const std::u16string& folder);
  // "%APPDATA%/qtFFPlgn".
  std::filesystem::path ExtensionDir() const;
  // Ends the settings service.
  void StopSettingsService() { settingsRunning_.reset(); }

 private:
  std::unique_ptr<vnLib::CMutex> settingsRunning_;
};

}  // namespace browsertest
