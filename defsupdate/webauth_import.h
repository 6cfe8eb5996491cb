// The import of the web-authentication (WebAuth) settings data files of the definitions
// into the settings store, and the statistic of brand domains it leaves. The settings
// manager is made from vnSet.dll of the framework folder after the module's trust check,
// for each file anew. Any thread may call; two imports must not overlap.
#pragma once

#include "defsupdate/settings_data_file.h"
#include "winplat/types.h"

// The key whose values the brand-domain statistic counts.
inline constexpr char16_t kBrandDomainsKey[] = u"\\QTA\\WebAuth_BrandDomains";

// Imports WebAuth_BrandDomains.vns, WebAuth_Trusted_RootCerts_SHA1.vns and
// WebAuth_DataProperties.vns of `defsFolder` in that order, each replacing its key;
// then writes the statistic (a failure there is only traced). S_OK; E_INVALIDARG for a
// null folder; E_UNEXPECTED when a file fails, which stops the import there.
HRESULT ImportWebAuthData(const char16_t* defsFolder);

// Imports the file `fileName` of `folder` into the settings store, replacing `key`:
// false when the file does not exist, the settings manager cannot be made, the file
// cannot be read whole, or the store refuses a step.
bool ImportSettingsDataFile(const char16_t* folder, const char16_t* fileName, const char* key);

// Parses the file at `path` into `dataFile`; false, traced, when it cannot be read
// (the reader's error, or memory ran out) or a section is refused.
bool ParseSettingsDataFile(const char16_t* path, QTARNE::CvnSettingsDataFile& dataFile);

// Writes the number of values under kBrandDomainsKey (0 when the key does not exist) as
// "AntiPhishingConfigNumWebAuthSites" of "Dynamic\QTA\Settings\Statistics": S_OK;
// E_UNEXPECTED when the settings manager or the key cannot be read; E_FAIL when the
// value cannot be written.
HRESULT CountWebAuthSites();
