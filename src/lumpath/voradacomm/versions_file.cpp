#include "voradacomm/versions_file.h"

#include <new>
#include <vector>

#include "frame/trace.h"
#include "voradacomm/config_settings.h"
#include "voradacomm/expat_store_node.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x3B6087E4, 0x800D, 0x479B, 0xB3, 0x77, 0x46, 0xC6, 0x89, 0x8E, 0x8E, 0xDE)

namespace lumpath {
namespace {

double Number(const std::u16string& text) { return _wtof(text.c_str()); }

// The "qta" element of the versions this client reads, or null.
const StoreNode* ChosenQtaElement(const StoreNode& root) {
  std::vector<const StoreNode*> elements;
  root.FindChildren(u"qta", &elements);
  for (const StoreNode* qta : elements) {
    std::u16string major, minor, feature;
    if (!qta->FindAttribute(u"majorversion", &major) ||
        !qta->FindAttribute(u"minorversion", &minor) ||
        !qta->FindAttribute(u"feature", &feature)) {
      VN_TRACE_ERROR(10);
      continue;
    }
    if (winplat::EqualsNoCase(major, u"3") && winplat::EqualsNoCase(minor, u"0") &&
        winplat::EqualsNoCase(feature, u"vorada")) {
      return qta;
    }
  }
  return nullptr;
}

// Adds the "file" element to *files when it is complete and safe.
void AddFileElement(const StoreNode& file, FileTable* files) {
  std::u16string type, name, version;
  if (!file.FindAttribute(u"type", &type) || type.empty()) {
    VN_TRACE_ERROR(11);
    return;
  }
  if (!file.GetUniqueValue(u"name", &name) || !file.GetUniqueValue(u"version", &version)) {
    VN_TRACE_ERROR(12, type);
    return;
  }
  if (!IsSafeName(name) || !IsSafeName(type)) {
    VN_TRACE_ERROR(13, name, type);
    return;
  }
  VN_TRACE_INFO(14, type, version, name);
  if (!files->try_emplace(winplat::ToLower(name), FileEntry{version, type, {}}).second) {
    VN_TRACE_ERROR(15, name);
  }
}

bool IsConfigChanged(CSettingsHelper& settings, const std::u16string& key,
                     const FileEntry& entry) {
  std::u16string storedName, storedVersion;
  if (settings.GetString(kRatingsConfigKey, u"ConfigFileName", &storedName) < 0 ||
      storedName.empty()) {
    VN_TRACE_ERROR(16, u"ConfigFileName", key);
    return false;
  }
  if (settings.GetString(kRatingsConfigKey, u"ConfigVersion", &storedVersion) < 0 ||
      storedVersion.empty()) {
    VN_TRACE_ERROR(16, u"ConfigVersion", key);
    return false;
  }
  const bool changed = winplat::EqualsNoCase(key, storedName) &&
                       Number(storedVersion) < Number(entry.version);
  VN_TRACE_INFO(17, key, storedName, storedVersion, changed);
  return changed;
}

bool IsCommonFileChanged(CSettingsHelper& settings, const std::u16string& key,
                         const FileEntry& entry) {
  std::u16string stored;
  const bool changed = settings.GetString(Subkey(kSearchCommonKey, key).c_str(), u"Version",
                                          &stored) < 0 ||
                       Number(entry.version) > Number(stored);
  VN_TRACE_INFO(18, key, stored, changed);
  return changed;
}

bool IsAnnotationScriptChanged(CSettingsHelper& settings, const std::u16string& key,
                               const FileEntry& entry) {
  const std::u16string domainKey = Subkey(kSearchAnnotationKey, entry.type);
  std::u16string storedName, storedVersion;
  const bool changed =
      settings.GetString(domainKey.c_str(), u"ScriptFileName", &storedName) < 0 ||
      storedName.empty() || !winplat::EqualsNoCase(storedName, key) ||
      settings.GetString(domainKey.c_str(), u"ScriptFileVersion", &storedVersion) < 0 ||
      Number(storedVersion) < Number(entry.version);
  VN_TRACE_INFO(19, key, entry.type, changed);
  return changed;
}

}  // namespace

bool IsConfigType(std::u16string_view type) { return winplat::EqualsNoCase(type, u"config"); }

bool IsCommonType(std::u16string_view type) { return winplat::EqualsNoCase(type, u"common"); }

HRESULT ParseVersionsFile(std::string_view bytes, FileTable* files) {
  try {
    const std::u16string text =
        winplat::CodePageToWide(bytes.substr(0, bytes.find('\0')), CP_ACP);
    VN_TRACE_INFO(20, text);
    ExpatStoreNode root;
    if (!root.Parse(text.data(), text.size() * sizeof(char16_t))) {
      VN_TRACE_ERROR(21);
      return E_FAIL;
    }
    const StoreNode* qta = ChosenQtaElement(root);
    if (qta == nullptr) return S_OK;
    std::vector<const StoreNode*> elements;
    qta->FindChildren(u"file", &elements);
    for (const StoreNode* file : elements) AddFileElement(*file, files);
    return S_OK;
  } catch (const std::bad_alloc&) {
    VN_TRACE_ERROR(22);
    return E_OUTOFMEMORY;
  }
}

void FindChangedFiles(CSettingsHelper& settings, FileTable* files, bool* configChanged) {
  VN_TRACE_INFO(23);
  *configChanged = false;
  for (auto entry = files->begin(); entry != files->end();) {
    const std::u16string& key = entry->first;
    bool changed;
    if (IsConfigType(entry->second.type)) {
      changed = IsConfigChanged(settings, key, entry->second);
      if (changed) *configChanged = true;
    } else if (IsCommonType(entry->second.type)) {
      changed = IsCommonFileChanged(settings, key, entry->second);
    } else {
      changed = IsAnnotationScriptChanged(settings, key, entry->second);
    }
    entry = changed ? std::next(entry) : files->erase(entry);
  }
}

}  // namespace lumpath
