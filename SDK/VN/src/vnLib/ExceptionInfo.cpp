#include "vnLib/ExceptionInfo.h"

#include <cstddef>

#include "winplat/text.h"

namespace vnLib {
namespace {

// Copies `text` (null: empty) into `buffer` of N characters, cut to fit.
template <size_t N>
void CopyCut(char16_t (&buffer)[N], const char16_t* text) {
  size_t length = 0;
  if (text != nullptr) {
    while (length + 1 < N && text[length] != u'\0') {
      buffer[length] = text[length];
      ++length;
    }
  }
  buffer[length] = u'\0';
}

// Appends to a zero-terminated text of at most `size` characters, cut to fit.
class Appender {
 public:
  Appender(char16_t* buffer, size_t size) : buffer_(buffer), size_(size) { buffer_[0] = 0; }

  Appender& Text(const char16_t* text) {
    for (; *text != u'\0' && length_ + 1 < size_; ++text) buffer_[length_++] = *text;
    buffer_[length_] = u'\0';
    return *this;
  }

  Appender& Number(uint32_t value) {
    char16_t digits[11];
    char16_t* first = digits + 10;
    *first = u'\0';
    do {
      *--first = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    } while (value != 0);
    return Text(first);
  }

 private:
  char16_t* buffer_;
  size_t size_;
  size_t length_ = 0;
};

}  // namespace

void CExceptionInfo::SetExceptionName(const char16_t* name) noexcept { CopyCut(name_, name); }

void CExceptionInfo::SetMessage(const char16_t* message) noexcept { CopyCut(message_, message); }

void CExceptionInfo::SetMessage(const char* message) noexcept {
  // UTF-8 never needs more UTF-16 units than bytes, so the cut copy always fits.
  constexpr size_t kSize = sizeof(message_) / sizeof(message_[0]);
  char cut[kSize];
  size_t length = 0;
  for (; message != nullptr && length + 1 < kSize && message[length] != '\0'; ++length) {
    cut[length] = message[length];
  }
  cut[length] = '\0';
  if (MultiByteToWideChar(CP_UTF8, 0, cut, -1, message_, static_cast<int>(kSize)) == 0) {
    message_[0] = u'\0';
  }
}

void CExceptionInfo::SetFile(const char16_t* file) noexcept { CopyCut(file_, file); }

const char16_t* CExceptionInfo::GetText() noexcept {
  Appender text(text_, sizeof(text_) / sizeof(text_[0]));
  text.Text(name_).Text(u" (").Number(kind_).Text(u"): ").Text(message_);
  text.Text(u" at ").Text(file_).Text(u"(").Number(line_).Text(u")");
  return text_;
}

}  // namespace vnLib
