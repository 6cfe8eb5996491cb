/*
 * Wraps one prepared SQLite statement: compiling it, binding parameters, stepping through rows and
 * reading columns. Failures while binding or stepping are kept in failed_, so calls can be chained
 * and judged once at the end. Reset must come before a stepped statement is bound again; it clears
 * the flag along with the old bindings. The column readers take the current row, so they belong
 * after a StepRow that returned true.
 */
#include "vnsqlite/statement.h"

#include <sqlite3.h>

#include "vnsqlite/database.h"

namespace vnsqlite {

Statement::Statement(Database& database, const char* sql, Use use) {
  const unsigned int flags = use == Use::kKept ? SQLITE_PREPARE_PERSISTENT : 0;
  if (database.Handle() == nullptr ||
      sqlite3_prepare_v3(database.Handle(), sql, -1, flags, &statement_, nullptr) != SQLITE_OK) {
    // Finalizing null does nothing, so both failure paths can share this; later calls recognise
    // the failure by the null statement_.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  failed_ = false;
  return *this;
}

namespace {

int BindText(sqlite3_stmt* statement, int index, std::string_view text,
             sqlite3_destructor_type lifetime) {
  // An empty view may hold a null pointer, which SQLite would bind as NULL instead of as empty
  // text.
  return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(),
                           static_cast<int>(text.size()), lifetime);
}

}  // namespace

Statement& Statement::Bind(int index, std::string_view text) {
  if (statement_ != nullptr && BindText(statement_, index, text, SQLITE_TRANSIENT) != SQLITE_OK) {
    failed_ = true;
  }
  return *this;
}

// SQLite keeps the pointer without copying, so the caller's bytes must stay alive and unchanged
// until the parameter is bound again, Reset clears it or the statement is destroyed.
Statement& Statement::BindBorrowed(int index, std::string_view text) {
  if (statement_ != nullptr && BindText(statement_, index, text, SQLITE_STATIC) != SQLITE_OK) {
    failed_ = true;
  }
  return *this;
}

// The length goes to SQLite in bytes, not characters: a view of 3 char16_t passes 6.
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
  // A zero-length blob must still bind as a blob, not as NULL.
  static const uint8_t kEmpty = 0;
  if (statement_ != nullptr &&
      sqlite3_bind_blob(statement_, index, bytes.empty() ? &kEmpty : bytes.data(),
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

int Statement::Step() {
  if (statement_ == nullptr) return SQLITE_MISUSE;
  const int result = sqlite3_step(statement_);
  // Busy and constraint results count as failures too, and the flag stays set until Reset.
  if (result != SQLITE_ROW && result != SQLITE_DONE) failed_ = true;
  return result;
}

// A failed bind stops the statement here, before it can run with a parameter missing.
bool Statement::StepRow() { return Succeeded() && Step() == SQLITE_ROW; }

bool Statement::Run() {
  while (StepRow()) {
  }
  return Succeeded();
}

std::string Statement::Text(int column) const {
  // Fetch the text before its size: this call may convert the value, and the size must be that of
  // the converted form.
  const auto* text = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
}

std::u16string Statement::WideText(int column) const {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
  const int bytes = sqlite3_column_bytes16(statement_, column);
  return text ? std::u16string(text, bytes / sizeof(char16_t)) : std::u16string();
}

int64_t Statement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::vector<uint8_t> Statement::Blob(int column) const {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  // SQLite gives a null pointer for a zero-length blob as well, so NULL and empty both come back
  // as an empty vector; IsNull tells them apart.
  return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

bool Statement::IsNull(int column) const {
  // Ask this before reading the column in another type, because SQLite leaves the reported type
  // undefined after a conversion.
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

}  // namespace vnsqlite
