// The table of loaded data modules and the reading of their files.
#include "data_modules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "internal.h"
#include "winplat/lasterror.h"

namespace winplat::internal {
namespace {

// A resource container is read whole; a larger one is refused.
constexpr off_t kMaxContainerBytes = 64 << 20;

// Reads `size` bytes from offset 0; false when the file ends early or a read fails.
bool ReadExactly(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, data + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Fills `module` from the file at `path`; 0 or the Win32 error.
DWORD ReadModuleFile(const std::string& path, DataModule& module) {
  // Not blocking, so that a FIFO is refused rather than waited on.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return Win32ErrorForPath(errno, path);
  struct stat info;
  if (fstat(file.get(), &info) != 0) return Win32ErrorFromErrno(errno);
  if (!S_ISREG(info.st_mode)) return ERROR_ACCESS_DENIED;
  uint8_t head[4];
  const size_t headSize = static_cast<size_t>(std::min<off_t>(info.st_size, sizeof head));
  if (!ReadExactly(file.get(), head, headSize)) return ERROR_READ_FAULT;
  if (!ResourceContainer::LooksLikeContainer(head, headSize)) return ERROR_SUCCESS;
  if (info.st_size > kMaxContainerBytes) return ERROR_NOT_ENOUGH_MEMORY;
  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  if (!ReadExactly(file.get(), bytes.data(), bytes.size())) return ERROR_READ_FAULT;
  auto resources = std::make_unique<ResourceContainer>();
  const DWORD error = resources->Read(bytes);
  if (error != ERROR_SUCCESS) return error;
  module.resources = std::move(resources);
  return ERROR_SUCCESS;
}

struct DataModuleTable {
  std::mutex mutex;
  std::map<HMODULE, std::shared_ptr<const DataModule>> modules;
};

DataModuleTable& Table() {
  static NoDestructor<DataModuleTable> table;
  return table.get();
}

}  // namespace

bool IsDataModuleHandle(HMODULE module) {
  return (reinterpret_cast<uintptr_t>(module) & 1) != 0;
}

HMODULE LoadDataModule(const std::string& path) {
  auto module = std::make_shared<DataModule>();
  module->path = path;
  const DWORD error = ReadModuleFile(path, *module);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return nullptr;
  }
  const HMODULE handle =
      reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(module.get()) | 1);
  DataModuleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  table.modules[handle] = std::move(module);
  return handle;
}

std::shared_ptr<const DataModule> FindDataModule(HMODULE module) {
  if (!IsDataModuleHandle(module)) return nullptr;
  DataModuleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const auto found = table.modules.find(module);
  return found == table.modules.end() ? nullptr : found->second;
}

bool FreeDataModule(HMODULE module) {
  std::shared_ptr<const DataModule> released;
  DataModuleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const auto found = table.modules.find(module);
  if (found == table.modules.end()) return false;
  released = std::move(found->second);
  table.modules.erase(found);
  return true;
}

}  // namespace winplat::internal
