// A SQLite database connection, with the statements it keeps prepared for its life, and
// a transaction scope that rolls back unless committed. A connection opened kSerialized
// may be called from any thread; one opened kMultiThread, its kept statements and its
// transactions by one thread at a time (the owner serialises them).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "vnsqlite/statement.h"

struct sqlite3;

namespace vnsqlite {

class Database {
 public:
  // How SQLite guards the connection: with its own mutex, or not at all.
  enum class Threading { kSerialized, kMultiThread };

  // Opens (creating when missing) the file at UTF-8 `path` in write-ahead-log mode,
  // waiting up to ten seconds for another process's lock; null on failure.
  static std::unique_ptr<Database> Open(const std::string& path, Threading threading);
  // Takes ownership of an open connection.
  explicit Database(sqlite3* db) : db_(db) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs statements that return no rows; false on any failure.
  bool Execute(const char* sql);
  // The statement for `sql`, prepared once and kept; empty when `sql` does not compile.
  // `sql` must be a literal: statements are kept by its address.
  Query Prepare(const char* sql);
  // Drops the connection without closing it, for a process that forked and must not
  // touch its parent's connection state.
  void Abandon();
  // The connection; null once abandoned.
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_;
  std::map<const char*, std::unique_ptr<Statement>> statements_;
};

// BEGIN ... COMMIT; the destructor rolls back what was not committed.
class Transaction {
 public:
  // Writing transactions take the write lock at once, so they never fail half-way for
  // a lock another process took meanwhile.
  enum class Kind { kRead, kWrite };

  // Begins a transaction of `kind`; IsActive tells whether it began.
  Transaction(Database& database, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // True when BEGIN succeeded and the transaction has not ended.
  bool IsActive() const { return active_; }
  // Commits; false when that failed (everything is then rolled back).
  bool Commit();

 private:
  Database& database_;
  bool active_;
};

}  // namespace vnsqlite
