// The machine root of this process.
#include "winplat/machine.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "internal.h"

namespace winplat {
namespace {

constexpr char kRootVariable[] = "VN_MACHINE_ROOT";
constexpr char kDefaultRoot[] = "machine";

struct RootState {
  std::mutex mutex;
  std::optional<std::filesystem::path> root;
  std::atomic<uint64_t> generation{1};
};

RootState& State() {
  static internal::NoDestructor<RootState> state;
  return state.get();
}

std::filesystem::path MakeAbsolute(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? path : absolute).lexically_normal();
}

}  // namespace

std::filesystem::path MachineRoot() {
  RootState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (!state.root) {
    const char* fromEnvironment = std::getenv(kRootVariable);
    state.root = MakeAbsolute(fromEnvironment && *fromEnvironment ? fromEnvironment : kDefaultRoot);
  }
  return *state.root;
}

void SetMachineRoot(const std::filesystem::path& path) {
  RootState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.root = MakeAbsolute(path);
  state.generation.fetch_add(1);
}

uint64_t MachineRootGeneration() { return State().generation.load(); }

std::filesystem::path MachinePath(const std::filesystem::path& relative) {
  return MachineRoot() / relative;
}

std::filesystem::path MachineFolder(const std::filesystem::path& relative) {
  std::filesystem::path folder = MachinePath(relative);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return {};
  return folder;
}

bool SetTempVariables() {
  const std::filesystem::path folder = MachineFolder(kTempFolder);
  if (folder.empty()) return false;
  return setenv("TEMP", folder.c_str(), 1) == 0 && setenv("TMP", folder.c_str(), 1) == 0;
}

namespace internal {

std::filesystem::path RuntimeFolder() { return MachineFolder(kRuntimeFolder); }

}  // namespace internal
}  // namespace winplat
