// Where the ratings configuration lives in the settings store, and the names that may
// become a settings subkey (and a file name or request path) of it. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace lumpath {

// The ratings feature's switch, the DWORD "Enabled".
inline constexpr char16_t kRatingsFeatureKey[] = u"Dynamic\\QTA\\Settings\\Lumpath\\Lumpath";
// "ServerIP", "ReportServer", "ConfigFileName", "ConfigVersion".
inline constexpr char16_t kRatingsConfigKey[] = u"Dynamic\\QTA\\Config\\Lumora\\Config";
// One subkey per common file: "Version", "Content", "Default".
inline constexpr char16_t kSearchCommonKey[] = u"Dynamic\\QTA\\Config\\Lumora\\Search\\Common";
// One subkey per domain: "ScriptFileName", "ScriptFileVersion", "ScriptFileContent",
// "ScriptFileNameDefault".
inline constexpr char16_t kSearchAnnotationKey[] =
    u"Dynamic\\QTA\\Config\\Lumora\\Search\\Annotation";
// One subkey per URL list: "URLStripBack", "URLStripFront", and its subkey "List".
inline constexpr char16_t kSearchUrlsKey[] = u"Dynamic\\QTA\\Config\\Lumora\\Search\\URLs";

// parent + "\" + name.
std::u16string Subkey(std::u16string_view parent, std::u16string_view name);

// False for a name that must not become a file name, request path or settings subkey:
// empty, "." or "..", or holding '/', '\', ':', or a control character (NUL included).
bool IsSafeName(std::u16string_view name);

}  // namespace lumpath
