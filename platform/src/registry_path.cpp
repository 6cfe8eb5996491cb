#include "registry_path.h"

#include "winplat/text.h"

namespace winplat::registry {
namespace {

constexpr char16_t kSeparator = u'\\';
// The separator of folded and displayed paths; no folded name holds it.
constexpr char kNarrowSeparator = '\\';

// The folded form of an ASCII name, false for any other name.
bool FoldAscii(std::u16string_view name, std::string* folded) {
  folded->resize(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c >= 0x80) return false;
    (*folded)[i] = static_cast<char>(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
  }
  return true;
}

}  // namespace

std::string FoldName(std::u16string_view name) {
  // Most names are ASCII: mapped and narrowed in one pass, without the case tables.
  std::string folded;
  if (FoldAscii(name, &folded)) return folded;
  return WideToUtf8(ToUpper(name));
}

bool IsBelow(std::string_view inner, std::string_view outer) {
  return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == kNarrowSeparator;
}

DWORD KeyPath::Append(std::u16string_view subKey, KeyPath* out) const {
  KeyPath result = *this;
  size_t start = 0;
  while (start <= subKey.size()) {
    size_t end = subKey.find(kSeparator, start);
    if (end == std::u16string_view::npos) end = subKey.size();
    const auto name = subKey.substr(start, end - start);
    if (name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    if (!name.empty()) {
      result.names_.emplace_back(name);
      result.folded_ += kNarrowSeparator;
      result.folded_ += FoldName(name);
    }
    start = end + 1;
  }
  *out = std::move(result);
  return ERROR_SUCCESS;
}

KeyPath KeyPath::Parent() const {
  KeyPath parent = *this;
  if (!parent.IsRoot()) {
    parent.names_.pop_back();
    parent.folded_.resize(parent.folded_.rfind(kNarrowSeparator));
  }
  return parent;
}

std::string KeyPath::Display() const {
  std::string joined;
  for (const auto& name : names_) {
    if (!joined.empty()) joined += kNarrowSeparator;
    joined += WideToUtf8(name);
  }
  return joined;
}

}  // namespace winplat::registry
