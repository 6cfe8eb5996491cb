#include "frame/trace_args.h"

#include <utility>

#include "winplat/text.h"

namespace vnTrace::detail {
namespace {

constexpr char16_t kNullText[] = u"NULL";
constexpr char16_t kEmptyText[] = u"<NULL>";

}  // namespace

TextArg::TextArg(const char16_t* text) {
  if (text == nullptr) {
    Point(nullptr, 0);
  } else {
    Point(text, std::char_traits<char16_t>::length(text));
  }
}

TextArg::TextArg(const std::u16string& text) { Point(text.c_str(), text.size()); }

// A view need not be terminated, so its characters are copied.
TextArg::TextArg(std::u16string_view text) : owned_(text) { Point(owned_.c_str(), owned_.size()); }

TextArg::TextArg(Owned, std::u16string text) : owned_(std::move(text)) {
  Point(owned_.c_str(), owned_.size());
}

TextArg TextArg::FromUtf8(const char* text) {
  if (text == nullptr) return TextArg(static_cast<const char16_t*>(nullptr));
  return FromUtf8(std::string_view(text));
}

TextArg TextArg::FromUtf8(std::string_view text) {
  return TextArg(Owned::kYes, winplat::Utf8ToWide(text));
}

void TextArg::Point(const char16_t* text, size_t length) {
  if (text == nullptr) {
    text_ = kNullText;
    length_ = std::char_traits<char16_t>::length(kNullText);
  } else if (length == 0) {
    text_ = kEmptyText;
    length_ = std::char_traits<char16_t>::length(kEmptyText);
  } else {
    text_ = text;
    length_ = length;
  }
}

}  // namespace vnTrace::detail
