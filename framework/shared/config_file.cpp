#include "framework/shared/config_file.h"

#include <fstream>

#include "winplat/machine.h"
#include "winplat/text.h"

namespace vnframework {
namespace {

std::u16string_view Trim(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::u16string> ConfigFileValue(const std::filesystem::path& relative,
                                              std::u16string_view name) {
  std::ifstream file(winplat::MachinePath(relative));
  std::string line;
  std::optional<std::u16string> found;
  while (std::getline(file, line)) {
    const std::u16string wide = winplat::Utf8ToWide(line);
    const std::u16string_view text = Trim(wide);
    const size_t equals = text.find(u'=');
    if (text.empty() || text.front() == u'#' || equals == std::u16string_view::npos) continue;
    if (winplat::EqualsNoCase(Trim(text.substr(0, equals)), name)) {
      found = std::u16string(Trim(text.substr(equals + 1)));
    }
  }
  return found;
}

std::optional<int32_t> SwitchedFailure(const std::filesystem::path& relative,
                                       std::u16string_view call) {
  const std::optional<std::u16string> value =
      ConfigFileValue(relative, u"Fail." + std::u16string(call));
  if (!value || value->empty()) return std::nullopt;
  return static_cast<int32_t>(wcstoul(value->c_str(), nullptr, 0));
}

}  // namespace vnframework
