#include "browser/firefox_install_helper.h"

#include <gtest/gtest.h>

#include "browser/string_collection.h"
#include "browser/worker_thread.h"
#include "browser_test.h"
#include "frame/ref_ptr.h"
#include "winplat/registry.h"
#include "winplat/resources.h"

namespace {

using browsertest::ReadText;
using browsertest::Wide;
using browsertest::WriteText;
namespace fs = std::filesystem;

using browsertest::kFirefox;
constexpr char16_t kShiretoko[] = u"SOFTWARE\\Mozilla\\Shiretoko";
constexpr char16_t kBrowserFramework[] = u"SOFTWARE\\Taldric\\QTA\\Browser Framework";

class FirefoxInstallHelper : public browsertest::FirefoxMachineTest {};

TEST_F(FirefoxInstallHelper, InstallsAreReadFromBothKeysAsTheyStand) {
  const fs::path shared = MakeInstall("firefox");
  AddInstall(kFirefox, u"3.6", Wide(shared) + u"//");
  AddInstall(kShiretoko, u"3.5", Wide(shared));
  AddInstall(kFirefox, u"3.0", Wide(machineRoot() / "gone"));                 // missing folder
  AddInstall(kFirefox, u"2.0", Wide(shared) + std::u16string(260, u'/'));     // too long
  AddInstall(kFirefox, u"1.5", u"relative/firefox");                          // not absolute
  const fs::path noExe = machineRoot() / "portable";
  fs::create_directories(noExe / "extensions");
  AddInstall(kShiretoko, u"3.1", Wide(noExe));

  CFirefoxInstallHelper helper;
  EXPECT_EQ(helper.GetInstallCount(), 2u);  // the shared folder twice; no firefox.exe in the other
  CRefPtr<qt::IStringCollection> installs;
  ASSERT_EQ(helper.GetInstalls(installs.Receive()), S_OK);
  uint32_t count = 0;
  installs->GetCount(&count);
  std::vector<std::u16string> listed(count);
  for (uint32_t i = 0; i < count; ++i) installs->GetItem(i, &listed[i]);
  // Mozilla Firefox first, then Shiretoko, each in the order of its subkeys.
  EXPECT_EQ(listed, (std::vector<std::u16string>{Wide(shared), Wide(noExe), Wide(shared)}));

  ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
  EXPECT_EQ(helper.InstallProxyFiles(browser::kExtensionId), S_OK);
  const fs::path proxy = shared / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}";
  EXPECT_EQ(ReadText(proxy), (machineRoot() / "appdata" / "qtFFPlgn").string());
  EXPECT_TRUE(fs::exists(noExe / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"));
}

TEST_F(FirefoxInstallHelper, ProxyFilesStayAndAMissingExtensionsFolderStopsTheWalk) {
  const fs::path first = MakeInstall("first");
  const fs::path broken = machineRoot() / "broken";
  fs::create_directories(broken);
  WriteText(broken / "firefox.exe", "");
  const fs::path last = MakeInstall("last");
  AddInstall(kFirefox, u"1", Wide(first));
  AddInstall(kFirefox, u"2", Wide(broken));
  AddInstall(kFirefox, u"3", Wide(last));
  WriteText(first / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}", "user's own");

  CFirefoxInstallHelper helper;
  ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
  EXPECT_EQ(helper.InstallProxyFiles(browser::kExtensionId), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(ReadText(first / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"), "user's own");
  EXPECT_FALSE(fs::exists(last / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"));
  // Only the install that already had a proxy file counts as having one.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Mozilla\\Mozilla Firefox\\1\\Main");
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Mozilla\\Mozilla Firefox\\1");
  std::u16string vanished;
  EXPECT_EQ(helper.GetVanishedInstall(&vanished), S_OK);
  EXPECT_EQ(vanished, Wide(first));
}

TEST_F(FirefoxInstallHelper, AFolderInTheProxysPlaceMakesWay) {
  const fs::path empty = MakeInstall("a");
  const fs::path full = MakeInstall("b");
  AddInstall(kFirefox, u"1", Wide(empty));
  AddInstall(kFirefox, u"2", Wide(full));
  fs::create_directories(empty / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}");
  WriteText(full / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}" / "left.txt", "x");
  CFirefoxInstallHelper helper;
  ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
  EXPECT_EQ(helper.InstallProxyFiles(browser::kExtensionId), S_OK);
  for (const fs::path& install : {empty, full}) {
    EXPECT_TRUE(fs::is_regular_file(install / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"));
  }
  size_t movedAside = 0;
  for (const auto& entry : fs::directory_iterator(machineRoot() / "temp")) {
    movedAside += entry.path().filename().string().rfind("qtF", 0) == 0 && fs::exists(entry.path() / "left.txt");
  }
  EXPECT_EQ(movedAside, 1u);
}

TEST_F(FirefoxInstallHelper, VanishedInstallLosesOnlyItsProxyFile) {
  const fs::path a = MakeInstall("a");
  const fs::path b = MakeInstall("b");
  AddInstall(kFirefox, u"1", Wide(a));
  AddInstall(kFirefox, u"2", Wide(b));
  CFirefoxInstallHelper helper;
  ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
  std::u16string vanished;
  EXPECT_EQ(helper.GetVanishedInstall(&vanished), E_FAIL);  // no proxy files yet
  ASSERT_EQ(helper.InstallProxyFiles(browser::kExtensionId), S_OK);
  EXPECT_EQ(helper.GetVanishedInstall(&vanished), E_FAIL);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Mozilla\\Mozilla Firefox\\2\\Main");
  ASSERT_EQ(helper.GetVanishedInstall(&vanished), S_OK);
  EXPECT_EQ(vanished, Wide(b));
  EXPECT_EQ(helper.RemoveProxyFile(vanished.c_str(), browser::kExtensionId), S_OK);
  EXPECT_TRUE(fs::exists(a / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"));
  EXPECT_FALSE(fs::exists(b / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"));
  EXPECT_EQ(helper.GetVanishedInstall(&vanished), E_FAIL);

  EXPECT_EQ(helper.RemoveProxyFiles(browser::kExtensionId), S_OK);
  EXPECT_FALSE(fs::exists(a / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"));
  EXPECT_EQ(helper.DeleteOrScheduleFile(Wide(a / "nothing").c_str()), S_FALSE);
}

TEST_F(FirefoxInstallHelper, TemplatesGetTheirTokensFilledIn) {
  struct Case {
    const char16_t* protocol;  // null: no value
    std::string prefix;
  } cases[] = {{u"MyProto", "myproto:"}, {u"Other:", "other:"}, {nullptr, "talres:"},
               {u"bad proto<", "talres:"}, {u"SILORES", "silores:"}};
  for (const Case& c : cases) {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::u16string(kBrowserFramework) + u"\\Protocol").c_str());
    if (c.protocol) browsertest::SetRegistryString(HKEY_LOCAL_MACHINE,
                                                   (std::u16string(kBrowserFramework) + u"\\Protocol").c_str(),
                                                   u"ProtocolName", c.protocol);
    CFirefoxInstallHelper helper;
    ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
    ASSERT_EQ(helper.WriteTemplateFile(u"qtFFPlgn.dll", u"CHROME_MANIFEST", u"chrome.manifest", 0, 0, 0, 0, 0), S_OK);
    ASSERT_EQ(helper.WriteTemplateFile(u"qtFFPlgn.dll", u"OVERLAY.XUL", u"content/overlay.xul", 0, 0, 0, 0, 0), S_OK);
    const std::string manifest = ReadText(ExtensionDir() / "chrome.manifest");
    EXPECT_NE(manifest.find("content qtffplgn " + c.prefix + "/content/"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("overlay"), std::string::npos);
    EXPECT_EQ(manifest.find("%s"), std::string::npos);
    const std::string overlay = ReadText(ExtensionDir() / "content" / "overlay.xul");
    EXPECT_NE(overlay.find("statustext=\"%s\""), std::string::npos);  // "%s" stays in the overlay
    EXPECT_NE(overlay.find(c.prefix + "/chrome/skin/Taldric.png"), std::string::npos);
  }
}

TEST_F(FirefoxInstallHelper, ToolbarHiddenSelectsTheManifestWithoutUiAndTheImageIsCopiedAsItIs) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kBrowserFramework, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
  const DWORD hidden = 0;
  RegSetValueExW(key, u"ToolbarVisible", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hidden), 4);
  RegCloseKey(key);
  CFirefoxInstallHelper helper;
  ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
  ASSERT_EQ(helper.WriteTemplateFile(u"qtFFPlgn.dll", u"CHROME_MANIFEST", u"chrome.manifest", 0, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(ReadText(ExtensionDir() / "chrome.manifest").find("overlay"), std::string::npos);
  ASSERT_EQ(helper.WriteTemplateFile(u"qtFFPlgn.dll", u"TALDRIC.PNG", u"/chrome/skin/Taldric.png", 0, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(ReadText(ExtensionDir() / "chrome" / "skin" / "Taldric.png"),
            ReadText(browsertest::SourceFolder() / "data/resources/qtFFPlgn/RT_HTML/TALDRIC.PNG"));
  // A missing template writes nothing and leaves an existing file as it was.
  WriteText(ExtensionDir() / "kept.xul", "kept");
  EXPECT_EQ(helper.WriteTemplateFile(u"qtFFPlgn.dll", u"MISSING.XUL", u"kept.xul", 0, 0, 0, 0, 0),
            HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(ReadText(ExtensionDir() / "kept.xul"), "kept");
  EXPECT_EQ(helper.WriteTemplateFile(u"missing.dll", u"OVERLAY.XUL", u"o.xul", 0, 0, 0, 0, 0),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(FirefoxInstallHelper, NewerComponentIsCopiedWhole) {
  CFirefoxInstallHelper helper;
  ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
  EXPECT_TRUE(helper.IsNewer(u"qtFFPlgn.dll", u"components"));  // no copy yet
  ASSERT_EQ(helper.CopyPluginFile(u"qtFFPlgn.dll", u"components", true), S_OK);
  EXPECT_FALSE(helper.IsNewer(u"qtFFPlgn.dll", u"components"));  // the same version
  EXPECT_EQ(ReadText(ExtensionDir() / "components" / "qtFFPlgn.dll"),
            ReadText(machineRoot() / "install" / "qtFFPlgn.dll"));
  EXPECT_EQ(helper.CopyPluginFile(u"qtFFPlgn.dll", u"components", false), HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
  // A failed copy keeps the working component.
  EXPECT_EQ(helper.CopyPluginFile(u"absent.dll", u"components", true), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(fs::exists(ExtensionDir() / "components" / "qtFFPlgn.dll"));
  EXPECT_EQ(std::distance(fs::directory_iterator(ExtensionDir() / "components"), {}), 1);
}

TEST_F(FirefoxInstallHelper, NothingIsWrittenThroughALinkInAnInstall) {
  const fs::path elsewhere = machineRoot() / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path linked = machineRoot() / "linked";
  fs::create_directories(linked);
  WriteText(linked / "firefox.exe", "");
  fs::create_directory_symlink(elsewhere, linked / "extensions");
  const fs::path plain = MakeInstall("plain");
  AddInstall(kFirefox, u"1", Wide(linked));
  AddInstall(kFirefox, u"2", Wide(plain));
  CFirefoxInstallHelper helper;
  ASSERT_EQ(helper.SetSubPath(browser::kExtensionSubPath), S_OK);
  EXPECT_EQ(helper.InstallProxyFiles(browser::kExtensionId), S_OK);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::exists(plain / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}"));
  // A link in the proxy file's place is moved aside, never followed.
  fs::remove(plain / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}");
  fs::create_directory_symlink(elsewhere, plain / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}");
  EXPECT_EQ(helper.InstallProxyFiles(browser::kExtensionId), S_OK);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(plain / "extensions" / "{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}")));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
