#include "machine_root.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "winplat/machine.h"

namespace vntest {
namespace {

std::optional<std::string> Variable(const char* name) {
  const char* value = getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

ScopedMachineRoot::ScopedMachineRoot()
    : previous_(winplat::MachineRoot()),
      previousTemp_(Variable("TEMP")),
      previousTmp_(Variable("TMP")) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vn-machine-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a temporary machine root";
    return;
  }
  path_ = pattern;
  winplat::SetMachineRoot(path_);
  if (!winplat::SetTempVariables()) ADD_FAILURE() << "cannot make the machine's temp folder";
}

ScopedMachineRoot::~ScopedMachineRoot() {
  winplat::SetMachineRoot(previous_);
  Restore("TEMP", previousTemp_);
  Restore("TMP", previousTmp_);
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace vntest
