// Encoding of trace statement arguments into the (address, byte length) pairs that a
// trace message carries. Used only through the statement macros of frame/trace.h; the
// encoders are short-lived values of one statement, so any thread may use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace vnTrace::detail {

// One argument as a trace message takes it.
struct EncodedArg {
  const void* data;
  size_t size;
};

// A 32-bit value, written as its 4 bytes.
class IntArg {
 public:
  explicit IntArg(uint32_t value) : value_(value) {}
  IntArg(const IntArg&) = delete;
  IntArg& operator=(const IntArg&) = delete;

  EncodedArg Encoded() const { return {&value_, sizeof(value_)}; }

 private:
  uint32_t value_;
};

// A wide text, written as its UTF-16 characters and the terminating zero; a null text
// becomes "NULL" and an empty one "<NULL>". Not copyable: it may point into itself.
class TextArg {
 public:
  explicit TextArg(const char16_t* text);
  explicit TextArg(const std::u16string& text);
  explicit TextArg(std::u16string_view text);
  // A UTF-8 text, converted to UTF-16.
  static TextArg FromUtf8(const char* text);
  static TextArg FromUtf8(std::string_view text);
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;

  EncodedArg Encoded() const { return {text_, (length_ + 1) * sizeof(char16_t)}; }

 private:
  enum class Owned { kYes };
  TextArg(Owned, std::u16string text);
  void Point(const char16_t* text, size_t length);

  std::u16string owned_;
  const char16_t* text_ = nullptr;
  size_t length_ = 0;
};

template <class T>
inline constexpr bool kIsCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
    std::is_same_v<T, unsigned char> || std::is_same_v<T, char16_t> ||
    std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;

template <class T>
inline constexpr bool kDependentFalse = false;

// The encoder of one argument; rejects every type a statement cannot carry.
template <class T>
auto Encode(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return IntArg(value ? 1u : 0u);
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) <= 4, "trace arguments: enums wider than 32 bits are not supported");
    return IntArg(static_cast<uint32_t>(value));
  } else if constexpr (std::is_integral_v<T> && !kIsCharacter<T>) {
    static_assert(sizeof(T) <= 4,
                  "trace arguments: 64-bit integers are not supported; pass a 32-bit value");
    return IntArg(static_cast<uint32_t>(value));
  } else if constexpr (std::is_convertible_v<const T&, const char16_t*>) {
    return TextArg(static_cast<const char16_t*>(value));
  } else if constexpr (std::is_same_v<T, std::u16string>) {
    return TextArg(value);
  } else if constexpr (std::is_same_v<T, std::u16string_view>) {
    return TextArg(value);
  } else if constexpr (std::is_convertible_v<const T&, const char*>) {
    return TextArg::FromUtf8(static_cast<const char*>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return TextArg::FromUtf8(std::string_view(value));
  } else {
    static_assert(kDependentFalse<T>,
                  "trace arguments are 32-bit integers, bool, enums or strings "
                  "(no 64-bit integers, floating point or other types)");
  }
}

}  // namespace vnTrace::detail
