// Reading the versions file into the file table, and which listed files count as newer
// than the settings store's copies.
#include "voradacomm/versions_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_fixture.h"
#include "voradacomm/config_settings.h"

namespace {

using lumpath::FileEntry;
using lumpath::FileTable;
using lumpath::kRatingsConfigKey;
using lumpath::kSearchAnnotationKey;
using lumpath::kSearchCommonKey;
using lumpath::Subkey;

using VersionsFileTest = lumpath_test::SettingsTest;

std::vector<std::u16string> Keys(const FileTable& files) {
  std::vector<std::u16string> keys;
  for (const auto& [key, entry] : files) keys.push_back(key);
  return keys;
}

std::string Versions(const std::string& qtaElements) {
  return "<versions>" + qtaElements + "</versions>";
}

std::string File(const std::string& type, const std::string& name, const std::string& version) {
  return "<file type=\"" + type + "\"><name>" + name + "</name><version>" + version +
         "</version></file>";
}

TEST_F(VersionsFileTest, TheFirstFittingQtaElementListsTheFiles) {
  const std::string text = Versions(
      "<qta majorversion=\"3\" minorversion=\"1\" feature=\"vorada\">" +
      File("common", "minor1.js", "1") + "</qta>"
      "<qta majorversion=\"3\" minorversion=\"0\" feature=\"other\">" +
      File("common", "other.js", "1") + "</qta>"
      "<qta minorversion=\"0\" feature=\"vorada\">" + File("common", "nomajor.js", "1") +
      "</qta>"
      "<qta majorversion=\"3\" minorversion=\"0\" feature=\"VORADA\">" +
      File("config", "Qta_Config.xml", "5") + File("example.com", "B.js", "2") +
      File("common", "a.js", "1") + "</qta>"
      "<qta majorversion=\"3\" minorversion=\"0\" feature=\"vorada\">" +
      File("common", "later.js", "1") + "</qta>");
  FileTable files;
  ASSERT_EQ(lumpath::ParseVersionsFile(text, &files), S_OK);
  EXPECT_EQ(Keys(files), (std::vector<std::u16string>{u"a.js", u"b.js", u"qta_config.xml"}));
  EXPECT_EQ(files[u"b.js"].type, u"example.com");
  EXPECT_EQ(files[u"b.js"].version, u"2");
  EXPECT_TRUE(files[u"b.js"].content.empty());
}

TEST_F(VersionsFileTest, IncompleteDuplicateAndUnsafeEntriesArePassedOver) {
  const std::string text = Versions(
      "<qta majorversion=\"3\" minorversion=\"0\" feature=\"vorada\">"
      "<file type=\"common\" name=\"attr.js\" version=\"1\"/>"
      "<file type=\"common\"><name>two.js</name><name>names.js</name><version>1</version></file>"
      "<file><name>notype.js</name><version>1</version></file>"
      "<file type=\"common\"><name>noversion.js</name><version> </version></file>" +
      File("common", "Same.js", "1") + File("common", "same.JS", "2") +
      File("common", "../evil", "1") + File("common", "a\\b", "1") +
      File("common", "a/b", "1") + File("common", "..", "1") + File("common", "c:x", "1") +
      File("common", "tab\t.js", "1") + File("../domain", "d.js", "1") +
      File("common", "kept.js", "1") + "</qta>");
  FileTable files;
  ASSERT_EQ(lumpath::ParseVersionsFile(text, &files), S_OK);
  EXPECT_EQ(Keys(files), (std::vector<std::u16string>{u"kept.js", u"same.js"}));
  EXPECT_EQ(files[u"same.js"].version, u"1") << "the first of two names stays";
}

TEST_F(VersionsFileTest, NoFittingElementGivesAnEmptyTableAndBadTextFails) {
  FileTable files;
  EXPECT_EQ(lumpath::ParseVersionsFile(
                "<qta majorversion=\"3\" minorversion=\"0\" feature=\"vorada\">" +
                    File("common", "a.js", "1") + "</qta>",
                &files),
            S_OK);
  EXPECT_TRUE(files.empty()) << "the root itself is never the qta element";
  EXPECT_EQ(lumpath::ParseVersionsFile("<versions><qta>", &files), E_FAIL);
  const std::string cut = Versions("") + std::string(1, '\0') + "<junk";
  EXPECT_EQ(lumpath::ParseVersionsFile(cut, &files), S_OK) << "bytes after a zero are not read";
}

TEST_F(VersionsFileTest, ChangedFilesFollowTheStoredNamesAndVersions) {
  struct Seed {
    std::u16string key;
    const char16_t* name;
    std::u16string value;
  };
  struct Case {
    const char* what;
    std::u16string key;
    FileEntry entry;
    std::vector<Seed> seeds;
    bool changed;
  };
  const std::u16string config = kRatingsConfigKey;
  const std::u16string script = Subkey(kSearchAnnotationKey, u"example.com");
  // An empty stored text counts as none.
  const std::vector<Case> cases = {
      {"config without a stored name", u"cfg.xml", {u"9", u"config", {}},
       {{config, u"ConfigFileName", u""}, {config, u"ConfigVersion", u"1"}}, false},
      {"config of another name", u"cfg.xml", {u"9", u"config", {}},
       {{config, u"ConfigFileName", u"other.xml"}, {config, u"ConfigVersion", u"1"}}, false},
      {"config without a stored version", u"cfg.xml", {u"9", u"config", {}},
       {{config, u"ConfigFileName", u"cfg.xml"}, {config, u"ConfigVersion", u""}}, false},
      {"config 1.1 against stored 1.10", u"cfg.xml", {u"1.1", u"config", {}},
       {{config, u"ConfigFileName", u"cfg.xml"}, {config, u"ConfigVersion", u"1.10"}}, false},
      {"config 10 against stored 2", u"cfg.xml", {u"10", u"Config", {}},
       {{config, u"ConfigFileName", u"CFG.xml"}, {config, u"ConfigVersion", u"2"}}, true},
      {"common never stored", u"a.js", {u"1", u"common", {}}, {}, true},
      {"common 10 against stored 2", u"b.js", {u"10", u"common", {}},
       {{Subkey(kSearchCommonKey, u"b.js"), u"Version", u"2"}}, true},
      {"common 1.1 against stored 1.10", u"c.js", {u"1.1", u"common", {}},
       {{Subkey(kSearchCommonKey, u"c.js"), u"Version", u"1.10"}}, false},
      {"script without a stored version", u"s.js", {u"1", u"example.com", {}},
       {{script, u"ScriptFileName", u"s.js"}}, true},
      {"script current", u"s.js", {u"5", u"example.com", {}},
       {{script, u"ScriptFileName", u"S.js"}, {script, u"ScriptFileVersion", u"5"}}, false},
      {"script older but of another name", u"new.js", {u"1", u"example.com", {}},
       {{script, u"ScriptFileName", u"old.js"}, {script, u"ScriptFileVersion", u"5"}}, true},
  };
  for (const Case& c : cases) {
    for (const Seed& seed : c.seeds) Put(seed.key, seed.name, seed.value);
    FileTable files{{c.key, c.entry}};
    bool configChanged = !c.changed;
    lumpath::FindChangedFiles(settings(), &files, &configChanged);
    EXPECT_EQ(files.size(), c.changed ? 1u : 0u) << c.what;
    EXPECT_EQ(configChanged, c.changed && lumpath::IsConfigType(c.entry.type)) << c.what;
  }
}

}  // namespace
