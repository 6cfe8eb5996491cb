#include "registry_path.h"

#include "winplat/text.h"

namespace winplat::registry {
namespace {

constexpr char16_t kSeparator = u'\\';

std::string Join(const std::vector<std::u16string>& names, bool fold) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += '\\';
    joined += fold ? FoldName(name) : WideToUtf8(name);
  }
  return joined;
}

}  // namespace

std::string FoldName(std::u16string_view name) { return WideToUtf8(ToUpper(name)); }

bool IsBelow(std::string_view inner, std::string_view outer) {
  return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == '\\';
}

DWORD KeyPath::Append(std::u16string_view subKey, KeyPath* out) const {
  KeyPath result = *this;
  size_t start = 0;
  while (start <= subKey.size()) {
    size_t end = subKey.find(kSeparator, start);
    if (end == std::u16string_view::npos) end = subKey.size();
    const auto name = subKey.substr(start, end - start);
    if (name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    if (!name.empty()) result.names_.emplace_back(name);
    start = end + 1;
  }
  *out = std::move(result);
  return ERROR_SUCCESS;
}

KeyPath KeyPath::Parent() const {
  KeyPath parent = *this;
  if (!parent.IsRoot()) parent.names_.pop_back();
  return parent;
}

std::string KeyPath::Folded() const { return Join(names_, true); }

std::string KeyPath::Display() const { return Join(names_, false); }

}  // namespace winplat::registry
