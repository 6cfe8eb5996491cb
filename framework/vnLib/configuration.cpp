#include "framework/vnLib/configuration.h"

#include "framework/shared/config_file.h"
#include "winplat/machine.h"
#include "winplat/text.h"

namespace vnLib::core::impl {
namespace {

constexpr char kConfigFile[] = "framework/vnLib.conf";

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

}  // namespace

std::optional<std::u16string> ConfigValue(std::u16string_view name) {
  std::optional<std::u16string> value = vnframework::ConfigFileValue(kConfigFile, name);
  if (value) return value;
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
