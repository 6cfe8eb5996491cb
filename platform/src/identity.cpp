// Identities of processes and threads, and whether they still run.
//
// The calling thread's identity is kept per thread and renewed in a forked child, so the
// hot paths make no system call for it. Whether another process runs is answered from a
// pidfd kept per process seen: its start time is compared once, when the pidfd is opened,
// so a later process that reuses the id is never taken for it, and afterwards one poll
// tells whether it ended. Kernels without pidfds fall back to reading /proc each time.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t got = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  // The command name (field 2) is in parentheses and may hold spaces and ')'.
  const char* field = std::strrchr(text, ')');
  if (!field || field[1] != ' ') return false;
  field += 2;
  stat->state = *field;
  for (int index = 3; index < 22; ++index) {
    field = std::strchr(field, ' ');
    if (!field) return false;
    ++field;
  }
  char* end = nullptr;
  stat->startTime = std::strtoull(field, &end, 10);
  return end != field;
}

bool Running(char state) { return state != 0 && state != 'Z' && state != 'X'; }

std::string ProcPath(int32_t pid) { return "/proc/" + std::to_string(pid); }

// Raised in a forked child, so that identities kept from the parent are renewed.
std::atomic<uint64_t> forkGeneration{1};

void AfterFork() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }

// Pidfds of the other processes seen, with the start time each was checked against.
class ProcessWatch {
 public:
  static ProcessWatch& Get() {
    static NoDestructor<ProcessWatch> watch;
    return watch.get();
  }

  bool Alive(int32_t pid, uint64_t processStart) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (Entry& entry : entries_) {
      if (entry.fd < 0 || entry.pid != pid || entry.processStart != processStart) continue;
      pollfd exited{entry.fd, POLLIN, 0};
      if (poll(&exited, 1, 0) == 0) return true;
      Forget(entry);
      return false;
    }
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ProcStat stat;
    const bool alive = ReadProcStat(ProcPath(pid) + "/stat", &stat) && Running(stat.state) &&
                       stat.startTime == processStart;
    if (fd >= 0 && alive) {
      Entry& slot = entries_[next_++ % kEntries];
      Forget(slot);
      slot = Entry{pid, processStart, fd};
    } else if (fd >= 0) {
      close(fd);
    }
    return alive;
  }

 private:
  friend class NoDestructor<ProcessWatch>;
  static constexpr size_t kEntries = 64;

  struct Entry {
    int32_t pid = 0;
    uint64_t processStart = 0;
    int fd = -1;
  };

  ProcessWatch() {
    pthread_atfork([] { Get().mutex_.lock(); }, [] { Get().mutex_.unlock(); },
                   [] {
                     AfterFork();
                     Get().mutex_.unlock();
                   });
  }

  static void Forget(Entry& entry) {
    if (entry.fd >= 0) close(entry.fd);
    entry = Entry{};
  }

  std::mutex mutex_;
  Entry entries_[kEntries];
  size_t next_ = 0;
};

// The calling process's identity, read once per process (and again after fork).
struct ProcessIdentity {
  uint64_t generation = 0;
  int32_t pid = 0;
  uint64_t start = 0;
};

ProcessIdentity OwnProcess() {
  static std::mutex mutex;
  static ProcessIdentity own;
  ProcessWatch::Get();  // registers the fork handlers before any identity is kept
  const uint64_t generation = forkGeneration.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> guard(mutex);
  if (own.generation != generation) {
    ProcStat stat;
    own = ProcessIdentity{generation, static_cast<int32_t>(getpid()),
                          ReadProcStat("/proc/self/stat", &stat) ? stat.startTime : 0};
  }
  return own;
}

struct KeptThread {
  uint64_t generation = 0;
  ThreadIdentity identity{};
};

// Initial-exec: read without a call on every wait and signal (see kernel_segment.cpp).
[[gnu::tls_model("initial-exec")]] thread_local KeptThread keptThread;

// Reads the identity afresh: on the thread's first call and after a fork. Out of line,
// so that the usual call stays a check and a copy.
[[gnu::noinline]] void RenewKeptThread() {
  const ProcessIdentity own = OwnProcess();
  keptThread = KeptThread{own.generation,
                          ThreadIdentity{own.pid, static_cast<int32_t>(gettid()), own.start}};
}

}  // namespace

ThreadIdentity CurrentThread() {
  if (keptThread.generation != forkGeneration.load(std::memory_order_relaxed)) RenewKeptThread();
  return keptThread.identity;
}

bool ProcessAlive(int32_t pid, uint64_t processStart) {
  const ThreadIdentity self = CurrentThread();
  if (pid == self.pid) return processStart == self.processStart;
  return ProcessWatch::Get().Alive(pid, processStart);
}

bool ThreadAlive(const ThreadIdentity& thread) {
  const ThreadIdentity self = CurrentThread();
  if (thread.pid == self.pid) {
    return thread.processStart == self.processStart &&
           syscall(SYS_tgkill, thread.pid, thread.tid, 0) == 0;
  }
  if (!ProcessAlive(thread.pid, thread.processStart)) return false;
  ProcStat stat;
  return ReadProcStat(ProcPath(thread.pid) + "/task/" + std::to_string(thread.tid) + "/stat",
                      &stat) &&
         Running(stat.state);
}

}  // namespace winplat::internal
