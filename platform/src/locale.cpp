// The user's UI language and nation from the machine root's registry, defaulting from LANG.
#include "winplat/locale.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "internal.h"
#include "winplat/lasterror.h"
#include "winplat/registry.h"
#include "winplat/text.h"

namespace {

constexpr LANGID kDefaultLanguage = 1033;

struct Locale {
  std::u16string_view name;  // language-COUNTRY
  LANGID language;
};

// The first locale of a language stands for the language alone.
constexpr Locale kLocales[] = {
    {u"en-US", 1033}, {u"en-GB", 2057}, {u"en-CA", 4105}, {u"en-AU", 3081}, {u"en-IE", 6153},
    {u"de-DE", 1031}, {u"de-AT", 3079}, {u"de-CH", 2055}, {u"fr-FR", 1036}, {u"fr-CA", 3084},
    {u"es-ES", 3082}, {u"it-IT", 1040}, {u"nl-NL", 1043}, {u"pt-BR", 1046}, {u"ja-JP", 1041},
};

struct Nation {
  std::u16string_view iso2;
  GEOID id;
};

constexpr Nation kNations[] = {
    {u"US", 244}, {u"GB", 242}, {u"CA", 39},  {u"AU", 12}, {u"IE", 68},
    {u"DE", 94},  {u"AT", 14},  {u"CH", 223}, {u"FR", 84}, {u"ES", 217},
    {u"IT", 118}, {u"NL", 176}, {u"BR", 32},  {u"JP", 122},
};

std::optional<LANGID> LanguageOfName(std::u16string_view name) {
  for (const Locale& locale : kLocales) {
    if (winplat::EqualsNoCase(locale.name, name)) return locale.language;
  }
  const std::u16string_view language = name.substr(0, name.find(u'-'));
  for (const Locale& locale : kLocales) {
    if (winplat::EqualsNoCase(locale.name.substr(0, locale.name.find(u'-')), language)) {
      return locale.language;
    }
  }
  return std::nullopt;
}

const Nation* NationOfCode(std::u16string_view iso2) {
  for (const Nation& nation : kNations) {
    if (winplat::EqualsNoCase(nation.iso2, iso2)) return &nation;
  }
  return nullptr;
}

const Nation* NationOfId(GEOID id) {
  for (const Nation& nation : kNations) {
    if (nation.id == id) return &nation;
  }
  return nullptr;
}

// LANG as a locale name: "en_GB.UTF-8@euro" gives "en-GB"; "C" and "POSIX" give nothing.
std::u16string LocaleFromEnvironment() {
  const char* lang = std::getenv("LANG");
  if (lang == nullptr) return {};
  std::string_view text(lang);
  text = text.substr(0, text.find_first_of(".@"));
  if (text.empty() || text == "C" || text == "POSIX") return {};
  std::u16string name = winplat::Utf8ToWide(text);
  for (char16_t& c : name) {
    if (c == u'_') c = u'-';
  }
  return name;
}

// A string value of the current user's hive (the first string of a REG_MULTI_SZ).
std::u16string UserString(const WCHAR* keyPath, const WCHAR* valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return {};
  }
  std::u16string text(256, u'\0');
  DWORD type = 0;
  DWORD bytes = static_cast<DWORD>(text.size() * sizeof(WCHAR));
  const LONG status = RegQueryValueExW(key, valueName, nullptr, &type,
                                       reinterpret_cast<BYTE*>(text.data()), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_MULTI_SZ)) return {};
  text.resize(bytes / sizeof(WCHAR));
  return text.substr(0, text.find(u'\0'));
}

}  // namespace

LANGID GetUserDefaultUILanguage() {
  const std::u16string preferred = UserString(u"Control Panel\\Desktop", u"PreferredUILanguages");
  if (std::optional<LANGID> language = LanguageOfName(preferred)) return *language;
  return LanguageOfName(LocaleFromEnvironment()).value_or(kDefaultLanguage);
}

GEOID GetUserGeoID(GEOCLASS geoClass) {
  if (geoClass != GEOCLASS_NATION) return GEOID_NOT_AVAILABLE;
  const std::u16string stored = UserString(u"Control Panel\\International\\Geo", u"Nation");
  if (!stored.empty()) {
    WCHAR* end = nullptr;
    const LONG id = wcstol(stored.c_str(), &end, 10);
    if (end != nullptr && *end == u'\0' && NationOfId(id) != nullptr) return id;
  }
  const std::u16string locale = LocaleFromEnvironment();
  const size_t dash = locale.find(u'-');
  const Nation* nation =
      dash == std::u16string::npos ? nullptr : NationOfCode(std::u16string_view(locale).substr(dash + 1));
  return nation != nullptr ? nation->id : GEOID_NOT_AVAILABLE;
}

int GetGeoInfoW(GEOID location, GEOTYPE type, WCHAR* data, int size, LANGID) {
  const Nation* nation = NationOfId(location);
  if (nation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (type != GEO_ISO2) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const int needed = static_cast<int>(nation->iso2.size() + 1);
  if (size == 0) return needed;
  if (data == nullptr || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  nation->iso2.copy(data, nation->iso2.size());
  data[nation->iso2.size()] = u'\0';
  return needed;
}
