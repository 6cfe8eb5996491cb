// A prepared SQLite statement with text, integer, blob and null bindings, which
// remembers its first failure so that callers may check once at the end; and Query, the
// scope in which a kept statement is used. A statement is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace vnsqlite {

class Database;

class Statement {
 public:
  // kKept tells SQLite the statement is kept and run many times.
  enum class Use { kOnce, kKept };

  // Prepares `sql` on `database`; IsValid tells whether it compiled.
  Statement(Database& database, const char* sql, Use use = Use::kOnce);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // True when the statement compiled.
  bool IsValid() const { return statement_ != nullptr; }
  // Clears the bindings, the previous run and any failure.
  Statement& Reset();
  // Binds parameter `index` (from 1).
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::u16string_view text);
  // Binds text without copying it: it must stay unchanged until Reset (the Query's end).
  Statement& BindBorrowed(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes);
  Statement& BindNull(int index);
  // Runs one step, whatever failed before: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Runs one step unless something failed before: true while a row is available.
  bool StepRow();
  // Runs the statement to its end; true when it completed without error.
  bool Run();
  // True while nothing failed: preparing, binding or a step.
  bool Succeeded() const { return statement_ != nullptr && !failed_; }
  // Columns of the current row (from 0).
  std::string Text(int column) const;
  std::u16string WideText(int column) const;
  int64_t Integer(int column) const;
  std::vector<uint8_t> Blob(int column) const;
  // True when the column of the current row is NULL.
  bool IsNull(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

// A kept statement in use: it is reset when the query ends, so that no statement keeps
// a read snapshot open between operations.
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

}  // namespace vnsqlite
