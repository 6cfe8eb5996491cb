#include "voradacomm/config_settings.h"

namespace lumpath {

std::u16string Subkey(std::u16string_view parent, std::u16string_view name) {
  std::u16string key(parent);
  key += u'\\';
  key += name;
  return key;
}

bool IsSafeName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == u'/' || c == u'\\' ||
        c == u':') {
      return false;
    }
  }
  return true;
}

}  // namespace lumpath
