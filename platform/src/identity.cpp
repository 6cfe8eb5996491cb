// Identities of processes and threads, and whether they still run, from /proc.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "internal.h"

namespace winplat::internal {
namespace {

struct ProcStat {
  char state = 0;
  uint64_t startTime = 0;
};

// Reads the state (field 3) and start time (field 22) of a /proc/.../stat file.
bool ReadProcStat(const std::string& path, ProcStat* stat) {
  std::ifstream file(path);
  std::string text;
  if (!file || !std::getline(file, text)) return false;
  // The command name (field 2) is in parentheses and may hold spaces and ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  fields >> stat->state;
  for (int index = 4; index < 22 && fields >> field; ++index) {
  }
  return static_cast<bool>(fields >> stat->startTime);
}

bool Running(char state) { return state != 0 && state != 'Z' && state != 'X'; }

uint64_t OwnStartTime(pid_t pid) {
  static std::mutex mutex;
  static pid_t cachedPid = 0;
  static uint64_t cachedStart = 0;
  std::lock_guard<std::mutex> guard(mutex);
  if (cachedPid != pid) {
    ProcStat stat;
    cachedStart = ReadProcStat("/proc/self/stat", &stat) ? stat.startTime : 0;
    cachedPid = pid;
  }
  return cachedStart;
}

}  // namespace

ThreadIdentity CurrentThread() {
  const pid_t pid = getpid();
  return ThreadIdentity{pid, static_cast<int32_t>(gettid()), OwnStartTime(pid)};
}

bool ProcessAlive(int32_t pid, uint64_t processStart) {
  if (pid == getpid()) return processStart == OwnStartTime(pid);
  ProcStat stat;
  if (!ReadProcStat("/proc/" + std::to_string(pid) + "/stat", &stat)) return false;
  return Running(stat.state) && stat.startTime == processStart;
}

bool ThreadAlive(const ThreadIdentity& thread) {
  if (thread.pid == getpid()) {
    return syscall(SYS_tgkill, thread.pid, thread.tid, 0) == 0;
  }
  if (!ProcessAlive(thread.pid, thread.processStart)) return false;
  ProcStat stat;
  return ReadProcStat("/proc/" + std::to_string(thread.pid) + "/task/" +
                          std::to_string(thread.tid) + "/stat",
                      &stat) &&
         Running(stat.state);
}

}  // namespace winplat::internal
