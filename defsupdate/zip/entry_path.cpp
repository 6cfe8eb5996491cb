/*
 * Cuts an entry's stored name at either slash in one pass and gives nothing at the first
 * unacceptable character or component, never a partial path.
 */
#include "defsupdate/zip/entry_path.h"

namespace zipkit {

std::optional<EntryPath> SafeEntryPath(std::string_view storedName) {
  if (storedName.empty()) return std::nullopt;
  EntryPath path;
  std::string component;
  const auto endComponent = [&]() -> bool {
    if (component == "..") return false;
    if (!component.empty() && component != ".") path.components.push_back(component);
    component.clear();
    return true;
  };
  for (size_t i = 0; i < storedName.size(); ++i) {
    const char c = storedName[i];
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':') return std::nullopt;
    if (c == '/' || c == '\\') {
      if (i == 0) return std::nullopt;  // absolute, or a UNC name
      if (!endComponent()) return std::nullopt;
      continue;
    }
    component.push_back(c);
  }
  const char last = storedName.back();
  path.isFolder = last == '/' || last == '\\';
  // Ends a last component that no separator closed: "docs/./a.xml" gives docs and a.xml, while
  // "./" leaves nothing and is refused.
  if (!endComponent() || path.components.empty()) return std::nullopt;
  return path;
}

}  // namespace zipkit
