#include "framework/vnLib/configuration.h"

#include <fstream>

#include "winplat/machine.h"
#include "winplat/text.h"

namespace vnLib::core::impl {
namespace {

struct Default {
  std::u16string_view name;
  std::u16string_view value;
};

constexpr Default kDefaults[] = {
    {u"INSTALLDIR", u"install"},
    {u"APPDATA", u"appdata"},
    {u"QTADataDir", u"data"},
    {u"WEBPROTECTIONDEFS", u"defs"},
    {u"INSTALLCACHEDIR", u"installcache/00000000/cache"},
    {u"MUIDIR", u"install/mui"},
    {u"SharedDirectory", u"shared"},
    {u"RegistryRoot", u"SOFTWARE\\Taldric\\QTA"},
    {u"VistaOrLater", u"1"},
    {u"SecurityAttributes", u"1"},
    {u"ManagedLoader", u"1"},
};

std::u16string_view Trim(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The value of `name` in the configuration file, if the file sets it.
std::optional<std::u16string> FileValue(std::u16string_view name) {
  std::ifstream file(winplat::MachinePath("framework/vnLib.conf"));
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

}  // namespace

std::optional<std::u16string> ConfigValue(std::u16string_view name) {
  if (std::optional<std::u16string> value = FileValue(name)) return value;
  for (const Default& entry : kDefaults) {
    if (winplat::EqualsNoCase(entry.name, name)) return std::u16string(entry.value);
  }
  return std::nullopt;
}

std::optional<std::u16string> ConfigFolder(std::u16string_view name) {
  std::optional<std::u16string> value = ConfigValue(name);
  if (!value || value->empty()) return std::nullopt;
  std::u16string folder =
      value->front() == u'/'
          ? *value
          : winplat::Utf8ToWide(winplat::MachinePath(winplat::WideToUtf8(*value)).string());
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  return folder;
}

bool ConfigSwitchOn(std::u16string_view name) {
  const std::optional<std::u16string> value = ConfigValue(name);
  return !value || *value != u"0";
}

}  // namespace vnLib::core::impl
