#include "machine_root.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "winplat/machine.h"

namespace vntest {

ScopedMachineRoot::ScopedMachineRoot() : previous_(winplat::MachineRoot()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vn-machine-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a temporary machine root";
    return;
  }
  path_ = pattern;
  winplat::SetMachineRoot(path_);
}

ScopedMachineRoot::~ScopedMachineRoot() {
  winplat::SetMachineRoot(previous_);
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace vntest
