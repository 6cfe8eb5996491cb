// vnhost expand %MACRO%: prints the folder a path macro names in the machine root.
#include <iostream>

#include "framework/host/commands.h"
#include "vnLib/CoreApi.h"
#include "vnLib/Paths.h"
#include "winplat/text.h"

namespace vnhost {

const Usage kExpandUsage = {
    "vnhost [--machine DIR] expand %MACRO%",
    "  %MACRO%          a path macro such as %INSTALLDIR%, %APPDATA% or %QTADataDir%;\n"
    "                   prints the folder it names in the machine root\n"};

int RunExpandCommand(const Args& args) {
  if (args.size() != 1) return UsageError(kExpandUsage);
  if (vnLib::LoadCoreModule() == nullptr) {
    std::cerr << "vnhost expand: the core module vnLib.dll cannot be loaded\n";
    return 1;
  }
  std::u16string folder;
  if (!vnLib::ExpandPathMacros(winplat::Utf8ToWide(args[0]).c_str(), folder)) {
    std::cerr << "vnhost expand: no folder is configured for " << args[0] << '\n';
    return 1;
  }
  std::cout << winplat::WideToUtf8(folder) << '\n';
  return 0;
}

}  // namespace vnhost
