// An XML text parsed into the ratings client's element tree through qtParse.dll, then
// looked up and copied as the answer and configuration readers do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "voradacomm/expat_store_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  lumpath::ExpatStoreNode node;
  if (!node.Parse(text.data(), text.size() * sizeof(char16_t))) return 0;
  std::vector<const lumpath::StoreNode*> children;
  node.FindChildren(u"qta/file", &children);
  std::vector<std::u16string> values;
  node.GetValues(u"site/phish", &values);
  std::u16string value;
  node.GetUniqueValue(u"section", &value);
  node.FindAttribute(u"id", &value);
  return 0;
}
