// A small owning layer over SQLite for the registry store: a connection, prepared
// statements kept for the connection's life, and a transaction scope that rolls back
// unless committed. A connection and its statements are used by one thread at a time
// (the registry's lock serialises them).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::registry {

// One prepared statement; Reset before each use binds afresh.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Clears bindings and the previous run.
  Statement& Reset();
  // Binds parameter index (1-based) to text, an integer or a blob.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes);
  // Runs to the next row: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Columns of the current row.
  std::string Text(int column) const;
  int64_t Integer(int column) const;
  std::vector<uint8_t> Blob(int column) const;

 private:
  sqlite3_stmt* statement_;
};

// A prepared statement in use: it is reset when the query ends, so that no statement
// keeps a read snapshot open between operations.
class Query {
 public:
  explicit Query(Statement* statement) : statement_(statement) {}
  ~Query() {
    if (statement_) statement_->Reset();
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // False when the statement did not compile.
  explicit operator bool() const { return statement_ != nullptr; }
  Statement* operator->() const { return statement_; }

 private:
  Statement* statement_;
};

// An open database file.
class Database {
 public:
  // Opens (creating) the file with a busy timeout; null on failure.
  static std::unique_ptr<Database> Open(const std::filesystem::path& file);
  // Takes ownership of an open connection.
  explicit Database(sqlite3* db) : db_(db) {}
  ~Database() { Close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs statements that return no rows; false on failure.
  bool Execute(const char* sql);
  // The statement for sql, prepared once and kept; empty when sql does not compile.
  // sql must be a literal: statements are kept by its address.
  Query Prepare(const char* sql);
  // Drops the connection without closing it, for a process that forked and must not
  // touch its parent's connection state.
  void Abandon();

 private:
  void Close();

  sqlite3* db_;
  std::map<const char*, std::unique_ptr<Statement>> statements_;
};

// BEGIN ... COMMIT; the destructor rolls back what was not committed.
class Transaction {
 public:
  // Writing transactions take the write lock at once, so they never fail half-way for
  // a lock another process took meanwhile.
  enum class Kind { kRead, kWrite };
  Transaction(Database& db, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // True when BEGIN succeeded.
  bool ok() const { return open_; }
  // Commits; false when that failed (everything is then rolled back).
  bool Commit();

 private:
  Database& db_;
  bool open_ = false;
};

}  // namespace winplat::registry
