#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

class UserLocale : public vntest::MachineRootTest {
 protected:
  void SetUp() override {
    const char* lang = std::getenv("LANG");
    savedLang_ = lang ? lang : "";
    hadLang_ = lang != nullptr;
  }
  void TearDown() override {
    if (hadLang_) setenv("LANG", savedLang_.c_str(), 1);
    else unsetenv("LANG");
  }

  std::u16string Iso2() {
    WCHAR code[3] = {};
    const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
    return GetGeoInfoW(nation, GEO_ISO2, code, 3, 0) == 3 ? std::u16string(code) : u"-";
  }

 private:
  std::string savedLang_;
  bool hadLang_ = false;
};

TEST_F(UserLocale, ComesFromTheUsersSettingsElseFromLang) {
  struct Case {
    const char* lang;                // null: unset
    const WCHAR* preferred;          // null: not stored
    const WCHAR* nation;             // null: not stored
    LANGID language;
    std::u16string iso2;
  } cases[] = {
      {"en_GB.UTF-8", nullptr, nullptr, 2057, u"GB"},
      {"en_CA", nullptr, nullptr, 4105, u"CA"},
      {"de_AT.UTF-8@euro", nullptr, nullptr, 3079, u"AT"},
      {"fr_BE.UTF-8", nullptr, nullptr, 1036, u"-"},  // a language known without its nation
      {"C", nullptr, nullptr, 1033, u"-"},
      {nullptr, nullptr, nullptr, 1033, u"-"},
      {"de_DE.UTF-8", u"en-GB", u"244", 2057, u"US"},  // stored settings win
      {"en_US.UTF-8", u"xx-YY", u"99999", 1033, u"US"},  // unknown ones are ignored
  };
  for (const Case& c : cases) {
    if (c.lang) setenv("LANG", c.lang, 1);
    else unsetenv("LANG");
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Control Panel\\Desktop");
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Control Panel\\International\\Geo");
    if (c.preferred) {
      std::u16string multi = std::u16string(c.preferred) + u'\0' + u"de-DE" + u'\0' + u'\0';
      HKEY key;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0,
                                KEY_WRITE, nullptr, &key, nullptr), 0);
      RegSetValueExW(key, u"PreferredUILanguages", 0, REG_MULTI_SZ,
                     reinterpret_cast<const BYTE*>(multi.data()), multi.size() * 2);
      RegCloseKey(key);
    }
    if (c.nation) {
      HKEY key;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International\\Geo", 0,
                                nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
      RegSetValueExW(key, u"Nation", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.nation),
                     (winplat::WideLength(c.nation) + 1) * 2);
      RegCloseKey(key);
    }
    EXPECT_EQ(GetUserDefaultUILanguage(), c.language) << (c.lang ? c.lang : "unset");
    EXPECT_EQ(Iso2(), c.iso2) << (c.lang ? c.lang : "unset");
  }
  EXPECT_EQ(GetUserGeoID(14), GEOID_NOT_AVAILABLE);
  WCHAR small[2];
  EXPECT_EQ(GetGeoInfoW(244, GEO_ISO2, nullptr, 0, 0), 3);
  EXPECT_EQ(GetGeoInfoW(244, GEO_ISO2, small, 2, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetGeoInfoW(12345, GEO_ISO2, small, 2, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
