// Writing the config file's sections and the downloaded files into the settings store:
// what each section writes, compared writes, the first section of each kind, and what is
// put back and left unwritten when a write fails.
#include "voradacomm/config_apply.h"

#include <gtest/gtest.h>

#include <string>

#include "framework_switches.h"
#include "settings_fixture.h"
#include "voradacomm/config_settings.h"
#include "winplat/text.h"

namespace {

using lumpath::FileTable;
using lumpath::kRatingsConfigKey;
using lumpath::kSearchAnnotationKey;
using lumpath::kSearchCommonKey;
using lumpath::kSearchUrlsKey;
using lumpath::Subkey;

constexpr uint32_t kWriteFails = 0x8001FFFF;

const std::u16string kServerSection =
    u"<section type=\"config\"><serverip> 127.0.0.1:8080 </serverip>"
    u"<reportserver>report.example</reportserver></section>";
const std::u16string kSearchCommonSection =
    u"<section type=\"SearchCommon\"><filename default=\"1\">Common1.js</filename>"
    u"<filename>nodefault.js</filename><filename default=\"1\">../up.js</filename></section>";
const std::u16string kAnnotationSection =
    u"<section type=\"annotation\"><domain defaultfilename=\"d.js\"><name>example.com</name>"
    u"<filename>example_annot.js</filename></domain>"
    u"<domain defaultfilename=\"x.js\"><name>no-filename.com</name></domain></section>";
const std::u16string kUrlsSection =
    u"<section type=\"urls\"><list type=\"search\" urlstripback=\"?\" urlstripfront=\"www.\">"
    u"<url annotation=\"1\">http://www.example.com/s</url><url>http://no.annotation/</url>"
    u"</list><list type=\"partial\" urlstripback=\"?\"><url annotation=\"1\">x</url></list>"
    u"</section>";

std::u16string Config(const std::u16string& sections) { return u"<cfg>" + sections + u"</cfg>"; }

class ConfigApplyTest : public lumpath_test::SettingsTest {
 protected:
  void SetUp() override {
    lumpath_test::SettingsTest::SetUp();
    Put(kRatingsConfigKey, u"ServerIP", u"old.example");
  }
  HRESULT Apply(const std::u16string& sections, const std::u16string& version = u"7") {
    return lumpath::ApplyConfigFile(settings(), Config(sections), version);
  }
  std::u16string Value(const std::u16string& key, const char16_t* name) {
    return Get(key, name).value_or(u"<none>");
  }
};

TEST_F(ConfigApplyTest, EverySectionWritesItsValuesThenTheVersion) {
  ASSERT_EQ(Apply(kServerSection + kSearchCommonSection + kAnnotationSection + kUrlsSection),
            S_OK);
  EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"127.0.0.1:8080");
  EXPECT_EQ(Value(kRatingsConfigKey, u"ReportServer"), u"report.example");
  EXPECT_EQ(Value(kRatingsConfigKey, u"ConfigVersion"), u"7");
  EXPECT_EQ(Value(Subkey(kSearchCommonKey, u"Common1.js"), u"Default"), u"1")
      << "the key is the name as the config file writes it";
  EXPECT_EQ(Value(Subkey(kSearchCommonKey, u"nodefault.js"), u"Default"), u"<none>");
  const std::u16string domain = Subkey(kSearchAnnotationKey, u"example.com");
  EXPECT_EQ(Value(domain, u"ScriptFileNameDefault"), u"d.js");
  EXPECT_EQ(Value(domain, u"ScriptFileName"), u"example_annot.js");
  EXPECT_EQ(Value(Subkey(kSearchAnnotationKey, u"no-filename.com"), u"ScriptFileNameDefault"),
            u"<none>");
  const std::u16string search = Subkey(kSearchUrlsKey, u"search");
  EXPECT_EQ(Value(search, u"URLStripBack"), u"?");
  EXPECT_EQ(Value(search, u"URLStripFront"), u"www.");
  EXPECT_EQ(Value(Subkey(search, u"List"), u"http://www.example.com/s"), u"1");
  EXPECT_EQ(Value(Subkey(search, u"List"), u"http://no.annotation/"), u"<none>");
  EXPECT_EQ(Value(Subkey(kSearchUrlsKey, u"partial"), u"URLStripBack"), u"<none>");
}

TEST_F(ConfigApplyTest, ASectionWithoutTypeStopsBeforeTheVersion) {
  EXPECT_EQ(Apply(kServerSection + u"<section><serverip>x</serverip></section>" + kUrlsSection),
            E_FAIL);
  EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"127.0.0.1:8080");
  EXPECT_EQ(Value(kRatingsConfigKey, u"ConfigVersion"), u"<none>");
  EXPECT_EQ(Value(Subkey(kSearchUrlsKey, u"search"), u"URLStripBack"), u"<none>");
  for (const std::u16string& text : {std::u16string(u"<cfg/>"), std::u16string(u"<cfg>")}) {
    EXPECT_EQ(lumpath::ApplyConfigFile(settings(), text, u"7"), E_FAIL);
  }
}

TEST_F(ConfigApplyTest, OnlyTheFirstProcessedSectionOfAKindCounts) {
  ASSERT_EQ(Apply(kServerSection +
                  u"<section type=\"CONFIG\"><serverip>second</serverip>"
                  u"<reportserver>second</reportserver></section>"
                  u"<section type=\"searchcommon\"/>" + kSearchCommonSection +
                  u"<section type=\"SearchCommon\"><filename default=\"2\">Common1.js</filename>"
                  u"</section><section type=\"unknown\"/>"),
            S_OK);
  EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"127.0.0.1:8080");
  EXPECT_EQ(Value(Subkey(kSearchCommonKey, u"Common1.js"), u"Default"), u"1")
      << "an empty section does not count; the next one does, and the one after does not";
}

TEST_F(ConfigApplyTest, AComparedWriteLeavesAValueEqualButForCase) {
  Put(Subkey(kSearchCommonKey, u"Common1.js"), u"Default", u"ONE");
  ASSERT_EQ(Apply(u"<section type=\"SearchCommon\"><filename default=\"one\">Common1.js"
                  u"</filename></section>"),
            S_OK);
  EXPECT_EQ(Value(Subkey(kSearchCommonKey, u"Common1.js"), u"Default"), u"ONE");
}

TEST_F(ConfigApplyTest, AFailedServerSectionPutsTheServerBack) {
  vntest::SwitchSettingsFailure("PutString", "*", "ReportServer", kWriteFails);
  EXPECT_EQ(Apply(kServerSection + kUrlsSection), E_FAIL);
  EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"old.example");
  EXPECT_EQ(Value(kRatingsConfigKey, u"ConfigVersion"), u"<none>");
  vntest::ClearSettingsFailures();

  EXPECT_EQ(Apply(u"<section type=\"config\"><serverip>a</serverip><serverip>b</serverip>"
                  u"<reportserver>r</reportserver></section>"),
            E_FAIL);
  EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"old.example");
}

class ApplyFilesTest : public ConfigApplyTest {
 protected:
  // A config file, a common file and two scripts, downloaded.
  FileTable Downloaded() {
    const std::string config = "<cfg><section type=\"config\"><serverip>new.example</serverip>"
                               "<reportserver>r</reportserver></section></cfg>";
    return {{u"a.js", {u"2", u"common", "common \xC3\xA9"}},
            {u"b.js", {u"3", u"first.com", "script b"}},
            {u"c.js", {u"4", u"second.com", "script c"}},
            {u"cfg.xml", {u"9", u"config", config}}};
  }
};

TEST_F(ApplyFilesTest, TheConfigFileFirstThenEveryFile) {
  FileTable files = Downloaded();
  lumpath::ApplyFiles(settings(), &files, true);
  EXPECT_EQ(files.count(u"cfg.xml"), 0u);
  EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"new.example");
  EXPECT_EQ(Value(kRatingsConfigKey, u"ConfigVersion"), u"9");
  const std::u16string common = Subkey(kSearchCommonKey, u"a.js");
  EXPECT_EQ(Value(common, u"Content"), u"common \u00E9");
  EXPECT_EQ(Value(common, u"Version"), u"2");
  const std::u16string script = Subkey(kSearchAnnotationKey, u"second.com");
  EXPECT_EQ(Value(script, u"ScriptFileContent"), u"script c");
  EXPECT_EQ(Value(script, u"ScriptFileName"), u"c.js");
  EXPECT_EQ(Value(script, u"ScriptFileVersion"), u"4");
}

TEST_F(ApplyFilesTest, AConfigFileThatFailsStopsEveryOtherWrite) {
  for (const bool configListed : {true, false}) {
    FileTable files = Downloaded();
    if (configListed) {
      files[u"cfg.xml"].content = "<cfg><section/></cfg>";
    } else {
      files.erase(u"cfg.xml");
    }
    lumpath::ApplyFiles(settings(), &files, true);
    EXPECT_EQ(Value(Subkey(kSearchCommonKey, u"a.js"), u"Content"), u"<none>") << configListed;
    EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"old.example");
  }
}

TEST_F(ApplyFilesTest, AFailedScriptVersionPutsTheScriptBackAndStopsTheFilesAfterIt) {
  const std::u16string first = Subkey(kSearchAnnotationKey, u"first.com");
  Put(first, u"ScriptFileContent", u"old content");
  vntest::SwitchSettingsFailure("PutString", winplat::WideToUtf8(first), "ScriptFileVersion",
                                kWriteFails);
  FileTable files = Downloaded();
  lumpath::ApplyFiles(settings(), &files, false);
  EXPECT_EQ(Value(Subkey(kSearchCommonKey, u"a.js"), u"Version"), u"2") << "written before";
  EXPECT_EQ(Value(first, u"ScriptFileContent"), u"old content");
  EXPECT_EQ(Value(first, u"ScriptFileName"), u"") << "none before: put back empty";
  EXPECT_EQ(Value(Subkey(kSearchAnnotationKey, u"second.com"), u"ScriptFileContent"),
            u"<none>");
  EXPECT_EQ(Value(kRatingsConfigKey, u"ServerIP"), u"old.example") << "config not changed";
}

TEST_F(ApplyFilesTest, AFailedCommonVersionPutsTheContentBackAndStopsTheFilesAfterIt) {
  const std::u16string common = Subkey(kSearchCommonKey, u"a.js");
  Put(common, u"Content", u"old");
  vntest::SwitchSettingsFailure("PutString", winplat::WideToUtf8(common), "Version", kWriteFails);
  FileTable files = Downloaded();
  lumpath::ApplyFiles(settings(), &files, false);
  EXPECT_EQ(Value(common, u"Content"), u"old");
  EXPECT_EQ(Value(Subkey(kSearchAnnotationKey, u"first.com"), u"ScriptFileContent"), u"<none>");
}

}  // namespace
