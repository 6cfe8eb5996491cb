#include "voradacomm/config_apply.h"

#include <vector>

#include "frame/trace.h"
#include "voradacomm/config_settings.h"
#include "voradacomm/expat_store_node.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0xA9EE724C, 0x6A4D, 0x4E8C, 0x95, 0x65, 0xAF, 0xA3, 0x69, 0x03, 0xE2, 0x1A)

namespace lumpath {
namespace {

using Nodes = std::vector<const StoreNode*>;

// The string `name` of `key`, or the empty text when it cannot be read.
std::u16string ReadOrEmpty(CSettingsHelper& settings, const std::u16string& key,
                           const char16_t* name) {
  std::u16string value;
  if (settings.GetString(key.c_str(), name, &value) < 0) {
    VN_TRACE_INFO(10, key, name);
    value.clear();
  }
  return value;
}

HRESULT Write(CSettingsHelper& settings, const std::u16string& key, const char16_t* name,
              const std::u16string& value) {
  const HRESULT written = settings.PutString(key.c_str(), name, value.c_str());
  if (written < 0) VN_TRACE_ERROR(11, key, name, written);
  return written;
}

// Puts back an earlier value after a later write for the same file failed.
void Restore(CSettingsHelper& settings, const std::u16string& key, const char16_t* name,
             const std::u16string& old) {
  if (settings.PutString(key.c_str(), name, old.c_str()) < 0) {
    VN_TRACE_WARNING(12, key, name);
  } else {
    VN_TRACE_INFO(13, key, name);
  }
}

// Writes the value unless it reads back non-empty and equal without regard to case.
HRESULT ComparedWrite(CSettingsHelper& settings, const std::u16string& key,
                      const char16_t* name, const std::u16string& value) {
  std::u16string current;
  if (settings.GetString(key.c_str(), name, &current) >= 0 && !current.empty() &&
      winplat::EqualsNoCase(current, value)) {
    return S_OK;
  }
  VN_TRACE_INFO(14, key, name);
  return Write(settings, key, name, value);
}

HRESULT ApplyCommonFile(CSettingsHelper& settings, const std::u16string& name,
                        const FileEntry& entry) {
  const std::u16string key = Subkey(kSearchCommonKey, name);
  const std::u16string oldContent = ReadOrEmpty(settings, key, u"Content");
  HRESULT result = Write(settings, key, u"Content", winplat::CodePageToWide(entry.content, CP_ACP));
  if (result < 0) return result;
  result = Write(settings, key, u"Version", entry.version);
  if (result < 0) {
    Restore(settings, key, u"Content", oldContent);
    return result;
  }
  VN_TRACE_INFO(15, name);
  return S_OK;
}

HRESULT ApplyAnnotationScript(CSettingsHelper& settings, const std::u16string& name,
                              const FileEntry& entry) {
  const std::u16string key = Subkey(kSearchAnnotationKey, entry.type);
  const std::u16string oldName = ReadOrEmpty(settings, key, u"ScriptFileName");
  const std::u16string oldContent = ReadOrEmpty(settings, key, u"ScriptFileContent");
  HRESULT result =
      Write(settings, key, u"ScriptFileContent", winplat::CodePageToWide(entry.content, CP_ACP));
  if (result < 0) return result;
  result = Write(settings, key, u"ScriptFileName", name);
  if (result < 0) {
    Restore(settings, key, u"ScriptFileContent", oldContent);
    return result;
  }
  result = Write(settings, key, u"ScriptFileVersion", entry.version);
  if (result < 0) {
    Restore(settings, key, u"ScriptFileContent", oldContent);
    Restore(settings, key, u"ScriptFileName", oldName);
    return result;
  }
  VN_TRACE_INFO(16, name, entry.type);
  return S_OK;
}

// The "config" section: the server and the report server. S_OK or E_FAIL.
HRESULT ApplyServerSection(CSettingsHelper& settings, const StoreNode& section) {
  VN_TRACE_INFO(17);
  const std::u16string key = kRatingsConfigKey;
  std::u16string server, reportServer, oldServer;
  if (!section.GetUniqueValue(u"serverip", &server)) {
    VN_TRACE_ERROR(18, u"serverip");
    return E_FAIL;
  }
  if (!section.GetUniqueValue(u"reportserver", &reportServer)) {
    VN_TRACE_ERROR(18, u"reportserver");
    return E_FAIL;
  }
  if (settings.GetString(key.c_str(), u"ServerIP", &oldServer) < 0) {
    VN_TRACE_ERROR(19);
    return E_FAIL;
  }
  if (Write(settings, key, u"ServerIP", server) < 0) return E_FAIL;
  VN_TRACE_INFO(20, server);
  if (Write(settings, key, u"ReportServer", reportServer) < 0) {
    Restore(settings, key, u"ServerIP", oldServer);
    return E_FAIL;
  }
  VN_TRACE_INFO(21, reportServer);
  return S_OK;
}

// A "SearchCommon" section; false when it has no "filename" element.
bool ApplySearchCommonSection(CSettingsHelper& settings, const StoreNode& section) {
  VN_TRACE_INFO(22);
  Nodes names;
  if (section.FindChildren(u"filename", &names) == 0) {
    VN_TRACE_ERROR(23);
    return false;
  }
  for (const StoreNode* element : names) {
    const std::u16string name = element->GetText();
    std::u16string defaultValue;
    if (!IsSafeName(name) || !element->FindAttribute(u"default", &defaultValue)) {
      VN_TRACE_ERROR(24, name);
      continue;
    }
    VN_TRACE_INFO(25, name);
    ComparedWrite(settings, Subkey(kSearchCommonKey, name), u"Default", defaultValue);
  }
  return true;
}

// An "annotation" section; false when it has no "domain" element.
bool ApplyAnnotationSection(CSettingsHelper& settings, const StoreNode& section) {
  VN_TRACE_INFO(26);
  Nodes domains;
  if (section.FindChildren(u"domain", &domains) == 0) {
    VN_TRACE_ERROR(27);
    return false;
  }
  for (const StoreNode* domain : domains) {
    std::u16string name, fileName, defaultFileName;
    if (!domain->GetUniqueValue(u"name", &name) ||
        !domain->GetUniqueValue(u"filename", &fileName) ||
        !domain->FindAttribute(u"defaultfilename", &defaultFileName) || !IsSafeName(name)) {
      VN_TRACE_ERROR(28, name);
      continue;
    }
    const std::u16string key = Subkey(kSearchAnnotationKey, name);
    VN_TRACE_INFO(29, name);
    if (ComparedWrite(settings, key, u"ScriptFileNameDefault", defaultFileName) < 0) continue;
    ComparedWrite(settings, key, u"ScriptFileName", fileName);
  }
  return true;
}

// One "list" element of a "urls" section.
void ApplyUrlList(CSettingsHelper& settings, const StoreNode& list) {
  std::u16string type, stripBack, stripFront;
  if (!list.FindAttribute(u"type", &type) || type.empty() ||
      !list.FindAttribute(u"urlstripback", &stripBack) || stripBack.empty() ||
      !list.FindAttribute(u"urlstripfront", &stripFront) || stripFront.empty() ||
      !IsSafeName(type)) {
    VN_TRACE_ERROR(30, type);
    return;
  }
  const std::u16string key = Subkey(kSearchUrlsKey, type);
  VN_TRACE_INFO(31, type);
  if (ComparedWrite(settings, key, u"URLStripBack", stripBack) < 0 ||
      ComparedWrite(settings, key, u"URLStripFront", stripFront) < 0) {
    return;
  }
  Nodes urls;
  if (list.FindChildren(u"url", &urls) == 0) {
    VN_TRACE_ERROR(32, type);
    return;
  }
  const std::u16string listKey = Subkey(key, u"List");
  for (const StoreNode* url : urls) {
    std::u16string annotation;
    const std::u16string text = url->GetText();
    if (!url->FindAttribute(u"annotation", &annotation) || text.empty()) {
      VN_TRACE_ERROR(33, type);
      continue;
    }
    VN_TRACE_INFO(34, text);
    ComparedWrite(settings, listKey, text.c_str(), annotation);
  }
}

// A "urls" section; false when it has no "list" element.
bool ApplyUrlsSection(CSettingsHelper& settings, const StoreNode& section) {
  VN_TRACE_INFO(35);
  Nodes lists;
  if (section.FindChildren(u"list", &lists) == 0) {
    VN_TRACE_ERROR(36);
    return false;
  }
  for (const StoreNode* list : lists) ApplyUrlList(settings, *list);
  return true;
}

}  // namespace

HRESULT ApplyConfigFile(CSettingsHelper& settings, const std::u16string& text,
                        const std::u16string& version) {
  VN_TRACE_INFO(37, version);
  ExpatStoreNode root;
  if (!root.Parse(text.data(), text.size() * sizeof(char16_t))) {
    VN_TRACE_ERROR(38);
    return E_FAIL;
  }
  Nodes sections;
  if (root.FindChildren(u"section", &sections) == 0) {
    VN_TRACE_ERROR(39);
    return E_FAIL;
  }
  bool serverDone = false, searchCommonDone = false, annotationDone = false, urlsDone = false;
  for (const StoreNode* section : sections) {
    std::u16string type;
    if (!section->FindAttribute(u"type", &type)) {
      VN_TRACE_ERROR(40);
      return E_FAIL;
    }
    if (winplat::EqualsNoCase(type, u"config") && !serverDone) {
      if (ApplyServerSection(settings, *section) < 0) return E_FAIL;
      serverDone = true;
    } else if (winplat::EqualsNoCase(type, u"SearchCommon") && !searchCommonDone) {
      searchCommonDone = ApplySearchCommonSection(settings, *section);
    } else if (winplat::EqualsNoCase(type, u"annotation") && !annotationDone) {
      annotationDone = ApplyAnnotationSection(settings, *section);
    } else if (winplat::EqualsNoCase(type, u"urls") && !urlsDone) {
      urlsDone = ApplyUrlsSection(settings, *section);
    } else {
      VN_TRACE_ERROR(41, type);
    }
  }
  return Write(settings, kRatingsConfigKey, u"ConfigVersion", version);
}

void ApplyFiles(CSettingsHelper& settings, FileTable* files, bool configChanged) {
  VN_TRACE_INFO(42, configChanged);
  if (configChanged) {
    HRESULT result = E_FAIL;
    for (auto entry = files->begin(); entry != files->end(); ++entry) {
      if (!IsConfigType(entry->second.type)) continue;
      result = ApplyConfigFile(settings, winplat::CodePageToWide(entry->second.content, CP_ACP),
                               entry->second.version);
      if (result < 0) VN_TRACE_ERROR(43, result);
      files->erase(entry);
      break;
    }
    VN_TRACE_INFO(44, result);
    if (result < 0) return;
  }
  for (const auto& [name, entry] : *files) {
    VN_TRACE_INFO(45, entry.type, name);
    HRESULT result = S_OK;
    if (IsConfigType(entry.type)) {
      VN_TRACE_ERROR(46, name);
    } else if (IsCommonType(entry.type)) {
      result = ApplyCommonFile(settings, name, entry);
    } else {
      result = ApplyAnnotationScript(settings, name, entry);
    }
    if (result < 0) return;
  }
}

}  // namespace lumpath
