// An enumerator of names (vnSettings::ISettingsEnum): the subkeys of a key or the values
// of a settings object, as they were when it was made. Immutable, so any thread may call.
#pragma once

#include <string>
#include <vector>

#include "frame/object_base.h"
#include "vnSettings/ISettings.h"

namespace vnset {

class CNameList : public CTalObject<vnSettings::ISettingsEnum, vnSettings::IID_SettingsEnum> {
 public:
  // A new list of `names` of `key` with one reference for the caller; null when memory
  // ran out.
  static vnSettings::ISettingsEnum* Create(std::u16string key, std::vector<std::u16string> names);

  VNRESULT GetCount(uint32_t* count) override;
  VNRESULT GetItem(uint32_t index, char16_t* buffer, uint32_t chars) override;

 private:
  std::u16string key_;  // for the failure switches
  std::vector<std::u16string> names_;
};

}  // namespace vnset
