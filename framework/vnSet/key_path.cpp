#include "framework/vnSet/key_path.h"

#include "winplat/text.h"

namespace vnset {

std::u16string NormalizeKey(std::u16string_view key) {
  std::u16string normal;
  for (const std::u16string& element : KeyElements(key)) {
    if (!normal.empty()) normal.push_back(u'\\');
    normal.append(element);
  }
  return normal;
}

std::u16string Fold(std::u16string_view text) { return winplat::ToUpper(text); }

std::vector<std::u16string> KeyElements(std::u16string_view key) {
  std::vector<std::u16string> elements;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find(u'\\', start);
    if (end == std::u16string_view::npos) end = key.size();
    if (end > start) elements.emplace_back(key.substr(start, end - start));
    start = end + 1;
  }
  return elements;
}

}  // namespace vnset
