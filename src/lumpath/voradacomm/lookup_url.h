// The text a lookup sends for a URL: the URL checked to be absolute ("scheme://host...")
// and free of control characters, an https URL cut at its first "?", as narrow text; and
// that text escaped as a query component, so that "&", "=", "#" or spaces inside it
// reach the server as part of the one value. Pure functions; any thread may call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumpath {

// The longest escaped URL a query carries, in characters.
inline constexpr size_t kMaxEscapedUrlChars = 2083;

// The URL as a lookup sends it into *out; false (out emptied) for a URL that is not
// absolute or holds a control character (CR and LF among them).
bool NormalizeUrl(std::u16string_view url, std::string* out);

// `text` with every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX"; false (out
// emptied) when the result is longer than kMaxEscapedUrlChars.
bool EscapeQueryComponent(std::string_view text, std::string* out);

}  // namespace lumpath
