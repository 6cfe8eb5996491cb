// Cross-process signalling and the uncontended named mutex, each beside its anchor:
//   SetEvent to a waiter in another process and back (a ping-pong of two auto-reset named
//   events) against the same ping-pong over two futex words in shared memory;
//   WaitForSingleObject + ReleaseMutex of a named mutex nobody else holds against
//   pthread_mutex_lock + unlock of a robust process-shared mutex.
// The ratios are printed after the runs. The machine root is a fresh temporary folder.
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "machine_benchmarks.h"
#include "ratios.h"
#include "winplat/handles.h"
#include "winplat/machine.h"
#include "winplat/sync.h"
#include "winplat/types.h"

namespace {

constexpr DWORD kChildPatienceMs = 10000;

// A process forked to run loop until it returns or is killed.
class Partner {
 public:
  explicit Partner(const std::function<void()>& loop) : pid_(fork()) {
    if (pid_ == 0) {
      loop();
      _exit(0);
    }
  }
  ~Partner() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Partner(const Partner&) = delete;
  Partner& operator=(const Partner&) = delete;

 private:
  pid_t pid_;
};

void FutexWait(uint32_t* word, uint32_t expected) {
  syscall(SYS_futex, word, FUTEX_WAIT, expected, nullptr, nullptr, 0);
}

void FutexWake(uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0); }

// Two words in memory shared with forked children.
struct SharedWords {
  uint32_t ping;
  uint32_t pong;
  pthread_mutex_t mutex;
};

SharedWords* MapSharedWords() {
  void* memory =
      mmap(nullptr, sizeof(SharedWords), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) std::abort();
  return static_cast<SharedWords*>(memory);
}

// Raises *word and wakes its waiter.
void Raise(uint32_t* word) {
  __atomic_add_fetch(word, 1, __ATOMIC_RELEASE);
  FutexWake(word);
}

// Waits until *word is no longer seen, returning the new value.
uint32_t AwaitChange(uint32_t* word, uint32_t seen) {
  uint32_t now;
  while ((now = __atomic_load_n(word, __ATOMIC_ACQUIRE)) == seen) FutexWait(word, seen);
  return now;
}

void BM_FutexPingPong(benchmark::State& state) {
  SharedWords* words = MapSharedWords();
  *words = SharedWords{};
  {
    Partner echo([words] {
      for (uint32_t seen = 0;;) {
        seen = AwaitChange(&words->ping, seen);
        Raise(&words->pong);
      }
    });
    uint32_t pong = 0;
    for (auto _ : state) {
      Raise(&words->ping);
      pong = AwaitChange(&words->pong, pong);
    }
  }
  munmap(words, sizeof(SharedWords));
}

void BM_EventPingPong(benchmark::State& state) {
  HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, u"BenchPing");
  HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, u"BenchPong");
  {
    Partner echo([] {
      HANDLE childPing = OpenEventW(SYNCHRONIZE, FALSE, u"BenchPing");
      HANDLE childPong = OpenEventW(SYNCHRONIZE, FALSE, u"BenchPong");
      while (WaitForSingleObject(childPing, kChildPatienceMs) == WAIT_OBJECT_0) {
        SetEvent(childPong);
      }
    });
    for (auto _ : state) {
      SetEvent(ping);
      if (WaitForSingleObject(pong, kChildPatienceMs) != WAIT_OBJECT_0) {
        state.SkipWithError("the partner did not answer");
        break;
      }
    }
  }
  CloseHandle(ping);
  CloseHandle(pong);
}

void BM_RobustMutex(benchmark::State& state) {
  SharedWords* words = MapSharedWords();
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&words->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  for (auto _ : state) {
    pthread_mutex_lock(&words->mutex);
    pthread_mutex_unlock(&words->mutex);
  }
  pthread_mutex_destroy(&words->mutex);
  munmap(words, sizeof(SharedWords));
}

void BM_NamedMutex(benchmark::State& state) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"LockGKRXConfig");
  for (auto _ : state) {
    WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
  }
  CloseHandle(mutex);
}

BENCHMARK(BM_FutexPingPong);
BENCHMARK(BM_EventPingPong);
BENCHMARK(BM_RobustMutex);
BENCHMARK(BM_NamedMutex);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnTemporaryMachine(argc, argv, [](const bench::SummaryReporter& reporter) {
    bench::PrintRatio(reporter, "cross-process SetEvent ping-pong", "BM_EventPingPong",
                      "BM_FutexPingPong");
    bench::PrintRatio(reporter, "named mutex wait + release", "BM_NamedMutex", "BM_RobustMutex");
  });
}
