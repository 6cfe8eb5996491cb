// Registry key paths: a root ("HKLM" or "HKU") and the key names below it. Names keep
// the case they were given; the store matches them through their folded form (simple
// upper-case mapping, UTF-8), which is also how paths are compared; a path keeps its folded
// form beside its names, as every store operation looks keys up by it. Values of this type
// are plain data; any thread may use them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "winplat/types.h"

namespace winplat::registry {

// The longest key name Windows allows, in characters.
constexpr size_t kMaxKeyNameLength = 255;

// The folded form of one key or value name.
std::string FoldName(std::u16string_view name);

// True when the folded path inner names a key below the folded path outer.
bool IsBelow(std::string_view inner, std::string_view outer);

class KeyPath {
 public:
  // A path that names nothing until one is assigned.
  KeyPath() = default;
  // The path of a root key.
  explicit KeyPath(std::u16string root) : names_{std::move(root)}, folded_(FoldName(names_[0])) {}

  // The path of subKey ('\'-separated, empty parts skipped) below this one into *out:
  // 0, or 87 for a name longer than kMaxKeyNameLength.
  DWORD Append(std::u16string_view subKey, KeyPath* out) const;

  // True for a root key.
  bool IsRoot() const { return names_.size() == 1; }
  // The key above this one (a root is its own parent).
  KeyPath Parent() const;
  // The last name.
  const std::u16string& Leaf() const { return names_.back(); }
  // Every name, root first.
  const std::vector<std::u16string>& names() const { return names_; }

  // The store's key of this path: folded names joined by '\'.
  const std::string& Folded() const { return folded_; }
  // The path as given, UTF-8, names joined by '\'.
  std::string Display() const;

 private:
  std::vector<std::u16string> names_;
  std::string folded_;
};

}  // namespace winplat::registry
