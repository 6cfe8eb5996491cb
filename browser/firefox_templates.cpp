// CFirefoxInstallHelper: the extension's files written from templates of resource modules,
// with the tokens that depend on the installation filled in.
#include <new>
#include <string>

#include "browser/firefox_install_helper.h"
#include "browser/template_text.h"
#include "browser/whole_file.h"
#include "vnLib/Paths.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"
#include "winplat/paths.h"
#include "winplat/resources.h"
#include "winplat/text.h"

namespace {

constexpr char16_t kManifest[] = u"chrome_manifest";
constexpr char16_t kManifestWithoutUi[] = u"chrome_manifest_noui";
constexpr int kStringChars = 1024;

bool Contains(const std::u16string& text, std::u16string_view part) {
  return text.find(part) != std::u16string::npos;
}

}  // namespace

HRESULT CFirefoxInstallHelper::LoadTemplateModule(const WCHAR* path) {
  vnLib::CScopedLock hold(lock_);
  if (path == nullptr) return E_INVALIDARG;
  if (templateModule_ != nullptr) return S_OK;
  templateModule_ = LoadLibraryExW(path, nullptr, DONT_RESOLVE_DLL_REFERENCES);
  return templateModule_ != nullptr ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

HRESULT CFirefoxInstallHelper::FindTemplate(const WCHAR* name, const uint8_t** data, DWORD* size) {
  if (name == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  *data = nullptr;
  *size = 0;
  const HRSRC found = FindResourceW(templateModule_, name, RT_HTML);
  if (found == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const HGLOBAL loaded = LoadResource(templateModule_, found);
  *size = loaded != nullptr ? SizeofResource(templateModule_, found) : 0;
  *data = static_cast<const uint8_t*>(LockResource(loaded));
  return *size == 0 || *data == nullptr ? E_FAIL : S_OK;
}

void CFirefoxInstallHelper::UnloadTemplateModule() {
  vnLib::CScopedLock hold(lock_);
  if (templateModule_ != nullptr) FreeLibrary(templateModule_);
  templateModule_ = nullptr;
}

const std::string& CFirefoxInstallHelper::ProtocolPrefix() {
  if (protocolPrefix_.empty()) {
    std::u16string name;
    GetProductString(u"ProtocolName", u"Protocol", &name);
    protocolPrefix_ = browser::ProtocolPrefixOf(name);
  }
  return protocolPrefix_;
}

std::string CFirefoxInstallHelper::FillTemplate(const std::u16string& lowerName, std::string text,
                                                const UINT* strings) {
  // Tokens are replaced as plain text: the template is never a format.
  if (Contains(lowerName, kManifest) || Contains(lowerName, u"install.rdf") ||
      Contains(lowerName, u".xul") || Contains(lowerName, u".css")) {
    browser::ReplaceAll(text, "silores:", ProtocolPrefix());
    std::u16string silo;
    if (!vnLib::GetSiloId(silo) || !browser::IsSiloIdText(silo)) silo.clear();
    browser::ReplaceAll(text, "{SILOID}", winplat::WideToUtf8(silo));
    std::u16string sub;
    // "%s" goes first, as the numbered tokens "%s1" to "%s5" begin with it.
    if ((Contains(lowerName, kManifest) || Contains(lowerName, u"install.rdf")) &&
        SUCCEEDED(GetExtensionDir(&sub, true))) {
      browser::ReplaceAll(text, "%s", winplat::WideToUtf8(winplat::ToLower(sub)));
    }
  }
  for (int index = 0; index < 5; ++index) {
    if (strings[index] == 0) continue;
    WCHAR buffer[kStringChars];
    const int length = LoadStringW(templateModule_, strings[index], buffer, kStringChars);
    browser::ReplaceAll(text, "%s" + std::to_string(index + 1),
                        winplat::WideToUtf8(std::u16string_view(buffer, length > 0 ? length : 0)));
  }
  return text;
}

HRESULT CFirefoxInstallHelper::WriteTemplateFile(const WCHAR* module, const WCHAR* name,
                                                 const WCHAR* target, UINT string1, UINT string2,
                                                 UINT string3, UINT string4, UINT string5) {
  if (module == nullptr || name == nullptr || target == nullptr) return E_INVALIDARG;
  try {
    std::u16string modulePath = module;
    std::u16string installDir;
    if (GetFileAttributesW(modulePath.c_str()) == INVALID_FILE_ATTRIBUTES &&
        SUCCEEDED(GetInstallDir(&installDir))) {
      modulePath = winplat::PathJoin(installDir, module);
      if (GetFileAttributesW(modulePath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return HRESULT_FROM_WIN32(GetLastError());
      }
    }
    const HRESULT folders = CreateExtensionFolders(target, true);
    if (FAILED(folders)) return folders;
    std::u16string extensionDir;
    if (FAILED(GetExtensionDir(&extensionDir, false))) return E_FAIL;
    const std::u16string output = winplat::PathJoin(extensionDir, target);
    vnLib::CScopedLock hold(lock_);
    const HRESULT loaded = LoadTemplateModule(modulePath.c_str());
    if (FAILED(loaded)) return loaded;

    std::u16string lowerName = winplat::ToLower(name);
    uint32_t toolbarVisible = 1;
    if (Contains(lowerName, kManifest) && lowerName != kManifestWithoutUi &&
        SUCCEEDED(GetProductDword(u"ToolbarVisible", nullptr, &toolbarVisible)) &&
        toolbarVisible == 0) {
      lowerName += u"_noui";
    }
    const uint8_t* data = nullptr;
    DWORD size = 0;
    const HRESULT found = FindTemplate(lowerName.c_str(), &data, &size);
    if (FAILED(found)) return found;
    const UINT strings[5] = {string1, string2, string3, string4, string5};
    const std::string text =
        FillTemplate(lowerName, std::string(reinterpret_cast<const char*>(data), size), strings);
    const DWORD error = browser::WriteWholeFile(output, text.data(), text.size(), true);
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
