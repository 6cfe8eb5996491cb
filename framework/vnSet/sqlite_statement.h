// Thin RAII helpers over SQLite: a database connection and a prepared statement with
// UTF-16 text, integer and blob bindings. Used by the settings store, which serialises
// its use of one connection; a statement belongs to the thread that prepared it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vnset {

class Database {
 public:
  // Opens (creating when missing) the database file at UTF-8 `path`; IsOpen tells.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // True when the file opened.
  bool IsOpen() const { return db_ != nullptr; }
  // Runs statements without results; false on any failure.
  bool Execute(const char* sql);
  // The connection.
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One transaction: rolled back when destroyed without Commit.
class Transaction {
 public:
  enum class Kind { kRead, kWrite };

  // Begins a transaction; kWrite takes the database's write lock at once.
  Transaction(Database& database, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // True when the transaction began.
  bool IsActive() const { return active_; }
  // Commits; false (and rolled back) on failure.
  bool Commit();

 private:
  Database& database_;
  bool active_;
};

class Statement {
 public:
  // Prepares `sql`; IsValid tells whether it compiled.
  Statement(Database& database, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // True when the statement compiled.
  bool IsValid() const { return statement_ != nullptr; }
  // Binds parameter `index` (from 1).
  Statement& Bind(int index, std::u16string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes);
  Statement& BindNull(int index);
  // Runs one step: true while a row is available.
  bool StepRow();
  // Runs the statement to its end; true when it completed without error.
  bool Run();
  // True while nothing failed: preparing, binding or a step.
  bool Succeeded() const { return statement_ != nullptr && !failed_; }
  // Columns of the current row (from 0).
  std::u16string TextColumn(int column) const;
  int64_t IntegerColumn(int column) const;
  std::vector<uint8_t> BlobColumn(int column) const;
  bool IsNullColumn(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

}  // namespace vnset
