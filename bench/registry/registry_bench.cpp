// The registry beside what lies under it:
//   RegSetValueExW of a DWORD (one transaction per change) against a raw SQLite upsert of
//   the same row with the store's pragmas (write-ahead log, synchronous NORMAL);
//   RegQueryValueExW against a raw SQLite select of it;
//   a value set by another process until a watch here sees it (arm, hand the other process
//   a byte through a pipe, wait for the watch's event) against the pipe hand-over alone
//   (a byte there and back).
// The ratios, and the median time of a change seen across processes, are printed after
// the runs. The machine root is a fresh temporary folder.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine_benchmarks.h"
#include "ratios.h"
#include "winplat/handles.h"
#include "winplat/machine.h"
#include "winplat/registry.h"
#include "winplat/sync.h"
#include "winplat/types.h"

namespace {

constexpr DWORD kPatienceMs = 10000;
constexpr char16_t kKey[] = u"SOFTWARE\\Halden\\Bench";

// A process forked to run loop, reading its commands from a pipe; killed at the end.
class Partner {
 public:
  // loop gets the read end of the command pipe and the write end of the answer pipe.
  explicit Partner(const std::function<void(int commands, int answers)>& loop) {
    if (pipe(commands_) != 0 || pipe(answers_) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      loop(commands_[0], answers_[1]);
      _exit(0);
    }
  }
  ~Partner() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    for (int fd : {commands_[0], commands_[1], answers_[0], answers_[1]}) close(fd);
  }
  Partner(const Partner&) = delete;
  Partner& operator=(const Partner&) = delete;

  bool Send() const { return write(commands_[1], "x", 1) == 1; }
  bool Await() const {
    char byte;
    return read(answers_[0], &byte, 1) == 1;
  }

 private:
  pid_t pid_ = -1;
  int commands_[2] = {-1, -1};
  int answers_[2] = {-1, -1};
};

bool ReadByte(int fd) {
  char byte;
  return read(fd, &byte, 1) == 1;
}

HKEY OpenBenchKey(DWORD access) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, access, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    std::abort();
  }
  return key;
}

// Durations of the watch runs' iterations, for the median.
std::vector<double> g_watchLatencies;

void BM_PipeHandOver(benchmark::State& state) {
  Partner echo([](int commands, int answers) {
    while (ReadByte(commands) && write(answers, "x", 1) == 1) {
    }
  });
  for (auto _ : state) {
    if (!echo.Send() || !echo.Await()) state.SkipWithError("the partner did not answer");
  }
}

void BM_WatchAcrossProcesses(benchmark::State& state) {
  HKEY watched = OpenBenchKey(KEY_NOTIFY);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Partner writer([](int commands, int) {
    HKEY key = OpenBenchKey(KEY_SET_VALUE);
    for (DWORD value = 0; ReadByte(commands); ++value) {
      RegSetValueExW(key, u"Generation", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof(value));
    }
  });
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event, TRUE) !=
            ERROR_SUCCESS ||
        !writer.Send() || WaitForSingleObject(event, kPatienceMs) != WAIT_OBJECT_0) {
      state.SkipWithError("the watch did not fire");
      break;
    }
    g_watchLatencies.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  CloseHandle(event);
  RegCloseKey(watched);
}

// A raw SQLite database with the registry store's pragmas and value table.
class RawDatabase {
 public:
  RawDatabase() {
    const std::string path = winplat::MachinePath("anchor.db").string();
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS key_values(id INTEGER PRIMARY KEY, key TEXT NOT "
                     "NULL, fold TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data "
                     "BLOB NOT NULL, UNIQUE(key, fold))",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::abort();
    }
    sqlite3_busy_timeout(db_, 10000);
  }
  ~RawDatabase() {
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
      std::abort();
    }
    statements_.push_back(statement);
    return statement;
  }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

constexpr char kRawKey[] = "HKLM\\SOFTWARE\\HALDEN\\BENCH";

bool Upsert(sqlite3_stmt* upsert, DWORD value) {
  sqlite3_bind_text(upsert, 1, kRawKey, -1, SQLITE_STATIC);
  sqlite3_bind_text(upsert, 2, "GENERATION", -1, SQLITE_STATIC);
  sqlite3_bind_text(upsert, 3, "Generation", -1, SQLITE_STATIC);
  sqlite3_bind_int64(upsert, 4, REG_DWORD);
  sqlite3_bind_blob(upsert, 5, &value, sizeof(value), SQLITE_TRANSIENT);
  const bool done = sqlite3_step(upsert) == SQLITE_DONE;
  sqlite3_reset(upsert);
  return done;
}

void BM_SqliteUpsert(benchmark::State& state) {
  RawDatabase db;
  sqlite3_stmt* upsert = db.Prepare(
      "INSERT INTO key_values(key, fold, name, type, data) VALUES(?, ?, ?, ?, ?) "
      "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  DWORD value = 0;
  for (auto _ : state) {
    if (!Upsert(upsert, ++value)) state.SkipWithError("upsert failed");
  }
}

void BM_RegistrySet(benchmark::State& state) {
  HKEY key = OpenBenchKey(KEY_SET_VALUE);
  DWORD value = 0;
  for (auto _ : state) {
    ++value;
    if (RegSetValueExW(key, u"Generation", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof(value)) != ERROR_SUCCESS) {
      state.SkipWithError("set failed");
    }
  }
  RegCloseKey(key);
}

void BM_SqliteSelect(benchmark::State& state) {
  RawDatabase db;
  sqlite3_stmt* upsert = db.Prepare(
      "INSERT INTO key_values(key, fold, name, type, data) VALUES(?, ?, ?, ?, ?) "
      "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  Upsert(upsert, 42);
  sqlite3_stmt* select =
      db.Prepare("SELECT name, type, data FROM key_values WHERE key = ? AND fold = ?");
  for (auto _ : state) {
    sqlite3_bind_text(select, 1, kRawKey, -1, SQLITE_STATIC);
    sqlite3_bind_text(select, 2, "GENERATION", -1, SQLITE_STATIC);
    if (sqlite3_step(select) != SQLITE_ROW) state.SkipWithError("select failed");
    DWORD value = 0;
    std::memcpy(&value, sqlite3_column_blob(select, 2),
                std::min<size_t>(sizeof(value), sqlite3_column_bytes(select, 2)));
    benchmark::DoNotOptimize(value);
    sqlite3_reset(select);
  }
}

void BM_RegistryGet(benchmark::State& state) {
  HKEY key = OpenBenchKey(KEY_ALL_ACCESS);
  const DWORD stored = 42;
  RegSetValueExW(key, u"Generation", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored),
                 sizeof(stored));
  for (auto _ : state) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key, u"Generation", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS) {
      state.SkipWithError("get failed");
    }
    benchmark::DoNotOptimize(value);
  }
  RegCloseKey(key);
}

BENCHMARK(BM_SqliteUpsert);
BENCHMARK(BM_RegistrySet);
BENCHMARK(BM_SqliteSelect);
BENCHMARK(BM_RegistryGet);
BENCHMARK(BM_PipeHandOver);
BENCHMARK(BM_WatchAcrossProcesses);

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnTemporaryMachine(argc, argv, [](const bench::SummaryReporter& reporter) {
    bench::PrintRatio(reporter, "registry value set", "BM_RegistrySet", "BM_SqliteUpsert");
    bench::PrintRatio(reporter, "registry value get", "BM_RegistryGet", "BM_SqliteSelect");
    bench::PrintRatio(reporter, "change seen by a watch in another process",
                      "BM_WatchAcrossProcesses", "BM_PipeHandOver");
    std::printf("%-58s %8.3f ms (%zu changes)\n", "  median time of a change seen across processes",
                Median(g_watchLatencies), g_watchLatencies.size());
  });
}
