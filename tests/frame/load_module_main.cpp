// Loads the module named on the command line through the platform loader and frees it
// again, as a host does at start and end; exit status 0 when both succeeded.

#include <cstdio>

#include "winplat/lasterror.h"
#include "winplat/modules.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  const HMODULE module = LoadLibraryExA(argv[1], nullptr, 0);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %u\n", argv[1], GetLastError());
    return 1;
  }
  return FreeLibrary(module) ? 0 : 1;
}
