// The user's UI language and nation. Each machine root keeps them where the system keeps
// them for the user: HKCU\Control Panel\Desktop "PreferredUILanguages" (REG_MULTI_SZ or
// REG_SZ; the first locale name, such as "en-GB", counts) and HKCU\Control
// Panel\International\Geo "Nation" (REG_SZ, the decimal geographical ID). What is not set
// there comes from the environment variable LANG ("en_GB.UTF-8": English (United Kingdom),
// nation GB); without a usable LANG the language is 1033 and no nation is set. Only the
// locales and nations of a small built-in table are known. Any thread may call.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

using LANGID = WORD;
using GEOID = LONG;
using GEOCLASS = DWORD;
using GEOTYPE = DWORD;

constexpr GEOCLASS GEOCLASS_NATION = 16;
constexpr GEOID GEOID_NOT_AVAILABLE = -1;
// The two-letter country code (ISO 3166-1), upper case.
constexpr GEOTYPE GEO_ISO2 = 4;

// The user's UI language.
WINPLAT_API LANGID GetUserDefaultUILanguage();

// The user's nation for GEOCLASS_NATION; GEOID_NOT_AVAILABLE when none is set (or for
// another class).
WINPLAT_API GEOID GetUserGeoID(GEOCLASS geoClass);

// Writes the information `type` of nation `location` with its terminator into data of
// `size` characters and returns the characters written; size 0 returns the characters
// needed. 0 with 87 for an unknown nation, 1004 for a type other than GEO_ISO2, 122 for a
// short buffer. `language` is not used.
WINPLAT_API int GetGeoInfoW(GEOID location, GEOTYPE type, WCHAR* data, int size, LANGID language);
