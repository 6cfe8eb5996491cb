/*
 * Imports a fixed table of settings files, each replacing one key of the settings store, then
 * publishes a count of stored values as a statistic. ImportSettingsDataFile handles one file: it
 * opens a settings manager, parses the whole file and only then replaces the key. The first file
 * that fails ends the run, and the keys replaced before it keep their new content. The count comes
 * last because it reads the store after the imports have written to it.
 */
#include "defsupdate/webauth_import.h"

#include <new>
#include <stdexcept>
#include <string>

#include "frame/feature_settings_helper.h"
#include "frame/interface_helpers.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "frame/trace.h"
#include "frame/trusted_cache_loader.h"
#include "vnLib/Paths.h"
#include "winplat/files.h"
#include "winplat/text.h"

// {A3D05F71-6E2C-4B98-B417-9F8C2E60D5A1}
VN_TRACE_UNIT(0xA3D05F71, 0x6E2C, 0x4B98, 0xB4, 0x17, 0x9F, 0x8C, 0x2E, 0x60, 0xD5, 0xA1)

namespace {

using vnSettings::ISettingsManager6;

struct WebAuthFile {
  const char16_t* fileName;
  // Narrow text, because ReplaceKey looks the key up by its narrow form.
  const char* key;
  const char* failureText;
};

constexpr WebAuthFile kWebAuthFiles[] = {
    {u"WebAuth_BrandDomains.vns", "\\QTA\\WebAuth_BrandDomains",
     "failed to update branddomains data"},
    {u"WebAuth_Trusted_RootCerts_SHA1.vns", "\\QTA\\WebAuth_Trusted_RootCerts_SHA1",
     "failed to update root certs SHA1 data"},
    {u"WebAuth_DataProperties.vns", "\\QTA\\WebAuth_DataProperties",
     "failed to update data properties data"},
};

constexpr char16_t kStatisticsKey[] = u"Dynamic\\QTA\\Settings\\Statistics";
constexpr char16_t kWebAuthSitesName[] = u"AntiPhishingConfigNumWebAuthSites";

// vnSet.dll and one settings manager made from it, held for one step; the manager is
// released before the module is freed.
class SettingsManagerSession {
 public:
  // Loads vnSet.dll and creates the manager: the loader's or factory's result.
  VNRESULT Open() {
    const VNRESULT loaded = loader_.Load();
    if (loaded < 0) return loaded;
    const VNRESULT created = loader_.CreateObject(manager_.Receive());
    // A success code without an object is turned into a failure, so manager() is not null once
    // Open has succeeded.
    return created >= 0 && !manager_ ? VN_E_FAIL : created;
  }
  ISettingsManager6* manager() const { return manager_.Get(); }

 private:
  CTalInterfaceDLLHelper<vnSettings::kSettingsManagerDllName, vnTal::CVNPathProvider,
                         vn::CTalInterfaceTrustedCacheLoader, ISettingsManager6,
                         vnSettings::TALOBJECT_VNSETTINGSMGR, vnSettings::IID_SettingsManager6>
      loader_;
  // Must stay below loader_: members are destroyed in reverse order of declaration, which is what
  // releases the manager first.
  CRefPtr<ISettingsManager6> manager_;
};

}  // namespace

HRESULT ImportWebAuthData(const char16_t* defsFolder) {
  if (defsFolder == nullptr) {
    VN_TRACE_ERROR(10);
    return E_INVALIDARG;
  }
  for (const WebAuthFile& file : kWebAuthFiles) {
    if (!ImportSettingsDataFile(defsFolder, file.fileName, file.key)) {
      VN_TRACE_ERROR(11, file.failureText);
      return E_UNEXPECTED;
    }
  }
  const HRESULT counted = CountWebAuthSites();
  // The imported data is already in the store, so a failed count does not fail the import.
  if (FAILED(counted)) VN_TRACE_WARNING(12, counted);
  return S_OK;
}

bool ImportSettingsDataFile(const char16_t* folder, const char16_t* fileName, const char* key) {
  std::u16string path = folder;
  // Tested first, so a missing file ends the step before vnSet.dll is loaded.
  if (!vnLib::AppendPathPart(path, fileName) ||
      GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    VN_TRACE_ERROR(13, path);
    return false;
  }
  SettingsManagerSession session;
  const VNRESULT opened = session.Open();
  if (opened < 0) {
    VN_TRACE_ERROR(14, opened);
    return false;
  }
  // Declared after session, so its own reference to the manager is dropped before session lets the
  // module go; keep that order.
  QTARNE::CvnSettingsDataFile dataFile(session.manager());
  // Returning here keeps ReplaceKey from emptying the key for a file that was parsed only in part.
  if (!ParseSettingsDataFile(path.c_str(), dataFile)) return false;
  if (!dataFile.ReplaceKey(key)) {
    VN_TRACE_ERROR(15, path, key);
    return false;
  }
  return true;
}

bool ParseSettingsDataFile(const char16_t* path, QTARNE::CvnSettingsDataFile& dataFile) {
  try {
    if (dataFile.Parse(path)) {
      VN_TRACE_INFO(16, path);
      return true;
    }
    VN_TRACE_ERROR(17, path);
  } catch (const std::bad_alloc&) {
    VN_TRACE_ERROR(18, path);
  } catch (const std::runtime_error& error) {
    VN_TRACE_ERROR(19, winplat::Utf8ToWide(error.what()), path);
  }
  return false;
}

HRESULT CountWebAuthSites() {
  SettingsManagerSession session;
  const VNRESULT opened = session.Open();
  if (opened < 0) {
    VN_TRACE_ERROR(20, opened);
    return E_UNEXPECTED;
  }
  uint32_t count = 0;
  CRefPtr<vnSettings::ISettings> settings;
  const VNRESULT found = session.manager()->GetSettings(kBrandDomainsKey, settings.Receive());
  // A key that does not exist counts as 0 sites, and that 0 is still written below.
  if (found != VN_E_SETTINGS_NOT_FOUND) {
    CRefPtr<vnSettings::ISettingsEnum> values;
    // The conditions run from left to right, each one guarding the pointer that the next one uses.
    if (found < 0 || !settings || settings->EnumValues(values.Receive()) < 0 || !values ||
        values->GetCount(&count) < 0) {
      VN_TRACE_ERROR(21, found);
      return E_UNEXPECTED;
    }
  }
  // Takes over the reference from GetInstance, so the returns below need no explicit Release.
  CRefPtr<CFeatureSettingsHelper> features;
  *features.Receive() = CFeatureSettingsHelper::GetInstance();
  if (!features) return E_FAIL;
  VN_TRACE_INFO(22, count);
  return SUCCEEDED(features->PutDword(kStatisticsKey, kWebAuthSitesName, count)) ? S_OK : E_FAIL;
}
