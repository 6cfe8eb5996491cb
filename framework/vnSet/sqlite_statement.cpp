#include "framework/vnSet/sqlite_statement.h"

#include <sqlite3.h>

namespace vnset {
namespace {

// How long a writer waits for another process's transaction to end.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace

Database::Database(const std::string& path) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  db_ = db;
}

Database::~Database() { sqlite3_close(db_); }

bool Database::Execute(const char* sql) {
  return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::Transaction(Database& database, Kind kind)
    : database_(database),
      active_(database.Execute(kind == Kind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN")) {}

Transaction::~Transaction() {
  if (active_) database_.Execute("ROLLBACK");
}

bool Transaction::Commit() {
  if (!active_) return false;
  active_ = false;
  if (database_.Execute("COMMIT")) return true;
  database_.Execute("ROLLBACK");
  return false;
}

Statement::Statement(Database& database, const char* sql) {
  if (database.Handle() == nullptr ||
      sqlite3_prepare_v2(database.Handle(), sql, -1, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, std::u16string_view text) {
  if (statement_ != nullptr &&
      sqlite3_bind_text16(statement_, index, text.empty() ? u"" : text.data(),
                          static_cast<int>(text.size() * sizeof(char16_t)),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
    failed_ = true;
  }
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  if (statement_ != nullptr && sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) {
    failed_ = true;
  }
  return *this;
}

Statement& Statement::BindBlob(int index, const std::vector<uint8_t>& bytes) {
  if (statement_ != nullptr &&
      sqlite3_bind_blob(statement_, index,
                        bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                        static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    failed_ = true;
  }
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (statement_ != nullptr && sqlite3_bind_null(statement_, index) != SQLITE_OK) {
    failed_ = true;
  }
  return *this;
}

bool Statement::StepRow() {
  if (statement_ == nullptr || failed_) return false;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result != SQLITE_DONE) failed_ = true;
  return false;
}

bool Statement::Run() {
  while (StepRow()) {
  }
  return Succeeded();
}

std::u16string Statement::TextColumn(int column) const {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
  const int bytes = sqlite3_column_bytes16(statement_, column);
  return text == nullptr ? std::u16string() : std::u16string(text, bytes / sizeof(char16_t));
}

int64_t Statement::IntegerColumn(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::vector<uint8_t> Statement::BlobColumn(int column) const {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes, bytes + size);
}

bool Statement::IsNullColumn(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

}  // namespace vnset
