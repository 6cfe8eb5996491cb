#include "framework/vnSet/fault_switches.h"

#include <fstream>
#include <string>
#include <vector>

#include "framework/shared/no_throw.h"
#include "framework/vnSet/key_path.h"
#include "winplat/machine.h"
#include "winplat/text.h"

namespace vnset {
namespace {

// The tab-separated fields of `line`.
std::vector<std::u16string> Fields(const std::u16string& line) {
  std::vector<std::u16string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find(u'\t', start);
    fields.push_back(line.substr(start, tab == std::u16string::npos ? tab : tab - start));
    if (tab == std::u16string::npos) return fields;
    start = tab + 1;
  }
}

bool Matches(const std::u16string& pattern, std::u16string_view text) {
  return pattern == u"*" || winplat::EqualsNoCase(pattern, text);
}

VNRESULT Find(std::u16string_view operation, std::u16string_view key, std::u16string_view name) {
  std::ifstream file(winplat::MachinePath("framework/vnSet.faults"));
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::u16string> fields = Fields(winplat::Utf8ToWide(line));
    if (fields.size() != 4) continue;
    if (Matches(fields[0], operation) && Matches(NormalizeKey(fields[1]), NormalizeKey(key)) &&
        Matches(fields[2], name)) {
      return static_cast<VNRESULT>(wcstoul(fields[3].c_str(), nullptr, 0));
    }
  }
  return VN_OK;
}

}  // namespace

VNRESULT SwitchedFailure(std::u16string_view operation, std::u16string_view key,
                         std::u16string_view name) noexcept {
  return vnframework::NoThrow(VN_E_OUTOFMEMORY, [&] { return Find(operation, key, name); });
}

}  // namespace vnset
