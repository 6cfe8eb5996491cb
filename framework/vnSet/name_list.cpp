#include "framework/vnSet/name_list.h"

#include <new>

#include "framework/vnSet/fault_switches.h"
#include "winplat/format.h"

namespace vnset {

vnSettings::ISettingsEnum* CNameList::Create(std::u16string key,
                                             std::vector<std::u16string> names) {
  auto* list = new (std::nothrow) CNameList;
  if (list == nullptr) return nullptr;
  list->key_ = std::move(key);
  list->names_ = std::move(names);
  list->AddRef();
  return list;
}

VNRESULT CNameList::GetCount(uint32_t* count) {
  if (count == nullptr) return VN_E_INVALIDARG;
  if (const VNRESULT failure = SwitchedFailure(u"GetCount", key_, u""); failure < 0) {
    return failure;
  }
  *count = static_cast<uint32_t>(names_.size());
  return VN_OK;
}

VNRESULT CNameList::GetItem(uint32_t index, char16_t* buffer, uint32_t chars) {
  if (buffer == nullptr || index >= names_.size()) return VN_E_INVALIDARG;
  if (const VNRESULT failure = SwitchedFailure(u"GetItem", key_, names_[index]); failure < 0) {
    return failure;
  }
  return winplat::CopyToWideBuffer(names_[index], buffer, chars) ? VN_OK : VN_E_SETTINGS_MORE_DATA;
}

}  // namespace vnset
