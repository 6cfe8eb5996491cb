#include "vnsqlite/database.h"

#include <sqlite3.h>

namespace vnsqlite {
namespace {

// How long a statement waits for another process's lock before it fails.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kRetryPauseMs = 1;

// Switches the connection to write-ahead logging. SQLite answers a mode change that meets
// another connection's lock with SQLITE_BUSY at once, without its busy handler, so two
// processes opening a new database together would fail; the change is retried instead.
bool UseWriteAheadLog(sqlite3* db) {
  for (int waited = 0; waited < kBusyTimeoutMs; waited += kRetryPauseMs) {
    const int result = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (result != SQLITE_BUSY) return result == SQLITE_OK;
    sqlite3_sleep(kRetryPauseMs);
  }
  return false;
}

// Runs a kept statement without parameters or rows (BEGIN, COMMIT, ROLLBACK).
bool RunKept(Database& database, const char* sql) {
  Query query = database.Prepare(sql);
  return query && query->Step() == SQLITE_DONE;
}

}  // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, Threading threading) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                    (threading == Threading::kSerialized ? SQLITE_OPEN_FULLMUTEX
                                                         : SQLITE_OPEN_NOMUTEX);
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (!UseWriteAheadLog(db)) {
    sqlite3_close(db);
    return nullptr;
  }
  return std::make_unique<Database>(db);
}

Database::~Database() {
  statements_.clear();
  sqlite3_close(db_);
}

bool Database::Execute(const char* sql) {
  return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Query Database::Prepare(const char* sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return Query(found->second.get());
  auto statement = std::make_unique<Statement>(*this, sql, Statement::Use::kKept);
  if (!statement->IsValid()) return Query(nullptr);
  auto& slot = statements_[sql];
  slot = std::move(statement);
  return Query(slot.get());
}

void Database::Abandon() {
  // Deliberately leaked: finalizing or closing would act on state shared with the
  // parent process (its locks and its write-ahead log index).
  for (auto& entry : statements_) static_cast<void>(entry.second.release());
  statements_.clear();
  db_ = nullptr;
}

Transaction::Transaction(Database& database, Kind kind)
    : database_(database),
      active_(RunKept(database, kind == Kind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN")) {}

Transaction::~Transaction() {
  if (active_) RunKept(database_, "ROLLBACK");
}

bool Transaction::Commit() {
  if (!active_) return false;
  active_ = false;
  if (RunKept(database_, "COMMIT")) return true;
  RunKept(database_, "ROLLBACK");
  return false;
}

}  // namespace vnsqlite
