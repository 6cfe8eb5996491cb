// CExceptionInfo is the framework's error record, filled in a catch block with the kind
// of the exception caught, its name and message, and the source file and line of the
// guarded operation, then traced by its name and full text. It keeps its texts in fixed
// buffers (cut to fit), so filling it never allocates and never fails, also after memory
// ran out. One record is used by one thread.
#pragma once

#include <cstdint>

namespace vnLib {

class CExceptionInfo {
 public:
  // Kinds of exception.
  static constexpr uint32_t kBadAlloc = 19;       // std::bad_alloc
  static constexpr uint32_t kStringLibrary = 21;  // a string library failure with an HRESULT

  // Sets the kind of exception.
  void SetExceptionType(uint32_t kind) noexcept { kind_ = kind; }
  // Sets the exception's name, such as "std::bad_alloc".
  void SetExceptionName(const char16_t* name) noexcept;
  // Sets the message, wide or UTF-8.
  void SetMessage(const char16_t* message) noexcept;
  void SetMessage(const char* message) noexcept;
  // Sets the path of the source unit.
  void SetFile(const char16_t* file) noexcept;
  // Sets the line of the guarded operation.
  void SetLine(uint32_t line) noexcept { line_ = line; }

  // The kind set, 0 when none.
  uint32_t GetExceptionType() const noexcept { return kind_; }
  // The line set, 0 when none.
  uint32_t GetLine() const noexcept { return line_; }
  // The exception's name ("" when none).
  const char16_t* GetName() const noexcept { return name_; }
  // The message ("" when none).
  const char16_t* GetMessage() const noexcept { return message_; }
  // The whole record as one text: "<name> (<kind>): <message> at <file>(<line>)".
  const char16_t* GetText() noexcept;

 private:
  uint32_t kind_ = 0;
  uint32_t line_ = 0;
  char16_t name_[64] = {};
  char16_t message_[256] = {};
  char16_t file_[260] = {};
  char16_t text_[640] = {};
};

}  // namespace vnLib
