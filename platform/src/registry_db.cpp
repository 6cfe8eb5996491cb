/*
 * Wraps SQLite so that statements are compiled once per connection and reused, and work that is
 * not committed is undone. Database::Open makes the connection and Prepare lends a cached
 * Statement through a Query. The caller binds, steps and reads columns until the Query ends and
 * resets it. Closing drops the statements before the connection, while Abandon lets go of both
 * without calling SQLite.
 */
#include "registry_db.h"

namespace winplat::registry {
namespace {

// How long a statement waits for another process's write lock before it fails.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace

Statement& Statement::Reset() {
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the bindings, so they are cleared separately; otherwise an unbound
  // parameter would reuse the last value.
  sqlite3_clear_bindings(statement_);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before Step.
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

Statement& Statement::BindBlob(int index, const std::vector<uint8_t>& bytes) {
  // A zero-length blob must still bind as a blob, not as NULL.
  static const uint8_t kEmpty = 0;
  sqlite3_bind_blob(statement_, index, bytes.empty() ? &kEmpty : bytes.data(),
                    static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

int Statement::Step() { return sqlite3_step(statement_); }

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  // Asked after the text, so it is the length of the UTF-8 form. Using it keeps embedded zero
  // characters; a NULL column gives an empty string.
  const int size = sqlite3_column_bytes(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
}

int64_t Statement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::vector<uint8_t> Statement::Blob(int column) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails, and it must still be closed.
    // Closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return std::make_unique<Database>(db);
}

bool Database::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Query Database::Prepare(const char* sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return Query(found->second.get());
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement);
    // A failed compile is not cached, so the next call with the same sql tries again.
    return Query(nullptr);
  }
  auto& slot = statements_[sql];
  slot = std::make_unique<Statement>(statement);
  return Query(slot.get());
}

void Database::Abandon() {
  // Deliberately leaked: finalizing or closing would act on state shared with the
  // parent process (its locks and its write-ahead log index).
  for (auto& entry : statements_) static_cast<void>(entry.second.release());
  statements_.clear();
  db_ = nullptr;
}

void Database::Close() {
  // Must come first: sqlite3_close refuses to close a connection that still has unfinalized
  // statements.
  statements_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

Transaction::Transaction(Database& db, Kind kind) : db_(db) {
  open_ = db_.Execute(kind == Kind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (open_) db_.Execute("ROLLBACK");
}

bool Transaction::Commit() {
  if (!open_) return false;
  // Cleared before COMMIT so that the destructor does not roll back a second time. A failed COMMIT
  // can leave the transaction open, which the ROLLBACK below ends.
  open_ = false;
  if (db_.Execute("COMMIT")) return true;
  db_.Execute("ROLLBACK");
  return false;
}

}  // namespace winplat::registry
