#include "frame/isolation_profile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "winplat/paths.h"
#include "winplat/text.h"

namespace {

using std::u16string_view;

constexpr u16string_view kSection = u"isolation";
constexpr u16string_view kLineEnd = u"\r\n";
// Lines and names are cut to this many characters.
constexpr size_t kMaxLineChars = 2047;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Spaces and tabs removed at one end or both, but never the last character, so a text
// that is not empty stays so.
u16string_view TrimEnd(u16string_view text) {
  while (text.size() > 1 && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

u16string_view TrimStart(u16string_view text) {
  while (text.size() > 1 && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

u16string_view Trim(u16string_view text) { return TrimEnd(TrimStart(text)); }

u16string_view CutAndTrim(u16string_view text) { return Trim(text.substr(0, kMaxLineChars)); }

// The file as wide text: UTF-16LE after a byte-order mark, else ANSI text. Nothing when
// it is missing, empty, unreadable or not valid text.
std::optional<std::u16string> ReadProfileText(const char16_t* path) {
  std::ifstream file(winplat::NativePath(path), std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad() || bytes.empty()) return std::nullopt;
  if (bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                      static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
    }
    return text;
  }
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::u16string text(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                      text.data(), length);
  return text;
}

// The lines of a profile text, cut and trimmed, skipping empty and comment lines. The
// text after the last CR LF comes last, marked as the tail.
class ProfileLines {
 public:
  explicit ProfileLines(u16string_view text) : text_(text) {}

  // The next line into *line; false past the end.
  bool Next(u16string_view* line, bool* tail) {
    while (!done_) {
      const size_t end = text_.find(kLineEnd, start_);
      *tail = end == u16string_view::npos;
      *line = CutAndTrim(text_.substr(start_, *tail ? u16string_view::npos : end - start_));
      done_ = *tail;
      start_ = *tail ? text_.size() : end + kLineEnd.size();
      if (!line->empty() && line->front() != u';' && line->front() != u'#') return true;
    }
    return false;
  }

 private:
  u16string_view text_;
  size_t start_ = 0;
  bool done_ = false;
};

bool IsHeader(u16string_view line) { return line.front() == u'['; }

// True when the header line names `section` (by prefix, without regard to case).
bool NamesSection(u16string_view header, u16string_view section) {
  u16string_view name = header.substr(1);
  if (!name.empty() && name.back() == u']') name.remove_suffix(1);
  return winplat::StartsWithNoCase(Trim(name), section);
}

// The lines of one section, its header left out. A text without a line end has no
// lines; the text after the last line end is taken only inside the section. The section
// ends at the next header.
class SectionLines {
 public:
  SectionLines(u16string_view text, u16string_view section) : lines_(text), section_(section) {}

  // The next line of the section into *line; false past its end.
  bool Next(u16string_view* line) {
    bool tail = false;
    while (!done_ && lines_.Next(line, &tail)) {
      if (tail && !inSection_) break;
      if (IsHeader(*line)) {
        if (inSection_) break;
        inSection_ = NamesSection(*line, section_);
        continue;
      }
      if (inSection_) return true;
    }
    done_ = true;
    return false;
  }

 private:
  ProfileLines lines_;
  u16string_view section_;
  bool inSection_ = false;
  bool done_ = false;
};

// The value of the first line of the section that begins with `key`.
std::u16string LookUp(u16string_view text, u16string_view section, u16string_view key) {
  SectionLines lines(text, section);
  u16string_view line;
  while (lines.Next(&line)) {
    if (!winplat::StartsWithNoCase(line, key)) continue;
    const size_t equals = line.find(u'=');
    if (equals == u16string_view::npos) break;
    u16string_view value = line.substr(equals + 1);
    value = value.substr(0, value.find(u'\r'));
    return std::u16string(Trim(value));
  }
  return {};
}

// The section's lines as zero-terminated entries.
std::u16string ListSection(u16string_view text, u16string_view section) {
  SectionLines lines(text, section);
  std::u16string entries;
  u16string_view line;
  while (lines.Next(&line)) {
    const size_t equals = line.find(u'=');
    if (equals == u16string_view::npos) {
      entries.append(line);
    } else {
      entries.append(TrimEnd(line.substr(0, equals)))
          .append(u"=")
          .append(TrimStart(line.substr(equals + 1)));
    }
    entries.push_back(u'\0');
  }
  return entries;
}

// Copies `text` cut to size - 1 characters, zero-terminated; returns the length copied.
DWORD CopyCut(u16string_view text, char16_t* buffer, DWORD size) {
  if (size == 0) return 0;
  const size_t length = std::min<size_t>(text.size(), size - 1);
  text.copy(buffer, length);
  buffer[length] = u'\0';
  return static_cast<DWORD>(length);
}

// Copies the entries and their closing zero, at most size - 2 characters of entries.
DWORD CopyList(u16string_view entries, char16_t* buffer, DWORD size) {
  if (size < 2) return CopyCut(u"", buffer, size);
  const size_t length = std::min<size_t>(entries.size(), size - 2);
  entries.copy(buffer, length);
  buffer[length] = u'\0';
  buffer[length + 1] = u'\0';
  return static_cast<DWORD>(length);
}

}  // namespace

DWORD GetIsolationProfileString(const char16_t* key, const char16_t* fallback, char16_t* buffer,
                                DWORD size, const char16_t* path) {
  if (path == nullptr || buffer == nullptr) return 0;
  try {
    const std::optional<std::u16string> text = ReadProfileText(path);
    const u16string_view section = CutAndTrim(kSection);
    if (key == nullptr) return CopyList(text ? ListSection(*text, section) : u"", buffer, size);
    if (text) {
      const std::u16string value = LookUp(*text, section, CutAndTrim(key));
      if (!value.empty()) return CopyCut(value, buffer, size);
    }
  } catch (const std::bad_alloc&) {
    if (key == nullptr) return CopyList(u"", buffer, size);
  }
  return CopyCut(fallback != nullptr ? fallback : u"", buffer, size);
}
