#include "voradacomm/lookup_url.h"

#include "winplat/text.h"

namespace lumpath {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The length of the scheme before "://", or 0 when the URL does not start with one.
size_t SchemeLength(std::u16string_view url) {
  if (url.empty() || !IsAsciiLetter(url.front())) return 0;
  size_t length = 1;
  while (length < url.size() && (IsAsciiLetter(url[length]) || IsDigit(url[length]) ||
                                 url[length] == u'+' || url[length] == u'-' || url[length] == u'.')) {
    ++length;
  }
  return url.substr(length, 3) == u"://" ? length : 0;
}

}  // namespace

bool NormalizeUrl(std::u16string_view url, std::string* out) {
  out->clear();
  for (const char16_t c : url) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  const size_t scheme = SchemeLength(url);
  if (scheme == 0) return false;
  const std::u16string_view rest = url.substr(scheme + 3);
  const size_t authorityEnd = rest.find_first_of(u"/?#");
  const std::u16string_view authority = rest.substr(0, authorityEnd);
  const std::u16string_view host = authority.substr(authority.rfind(u'@') + 1);
  if (host.empty() || host.front() == u':') return false;
  std::u16string_view sent = url;
  if (winplat::EqualsNoCase(url.substr(0, scheme), u"https")) sent = url.substr(0, url.find(u'?'));
  *out = winplat::WideToCodePage(sent, CP_ACP);
  return true;
}

bool EscapeQueryComponent(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out->clear();
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      *out += c;
    } else {
      *out += '%';
      *out += kHex[byte >> 4];
      *out += kHex[byte & 15];
    }
    if (out->size() > kMaxEscapedUrlChars) {
      out->clear();
      return false;
    }
  }
  return true;
}

}  // namespace lumpath
