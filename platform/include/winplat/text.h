// Conversions between UTF-16 and the narrow code pages, locale-independent case mapping
// and comparison of wide text, number parsing with the Windows C runtime's 32-bit rules,
// and the wide-string helpers of that runtime. The narrow "ANSI" code page is UTF-8;
// Windows-1252 is available for text that must match Windows bytes. Every conversion of
// the system goes through this file: the plain calls replace invalid input with U+FFFD,
// the strict calls refuse it. All functions are pure; any thread may call them.
#pragma once

#include <string>
#include <string_view>

#include "winplat/api.h"
#include "winplat/types.h"

// Code pages. CP_ACP, the "ANSI" code page, is UTF-8 on this platform.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// Flags of MultiByteToWideChar and WideCharToMultiByte.
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// Converts narrow text of a code page to UTF-16. srcLength -1 converts through the
// terminating zero (which is counted); dstLength 0 returns the size needed. Invalid input
// becomes U+FFFD unless MB_ERR_INVALID_CHARS is set (then it fails with 1113). Returns the
// number of characters written, or 0 on failure (122 when the buffer is too small).
WINPLAT_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength,
                                    WCHAR* dst, int dstLength);

// Converts UTF-16 to narrow text of a code page, with the same length rules as
// MultiByteToWideChar. A character a single-byte code page lacks becomes defaultChar
// ('?' when null) and sets *usedDefault; an unpaired surrogate becomes U+FFFD in UTF-8
// (or fails with 1113 under WC_ERR_INVALID_CHARS).
WINPLAT_API int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLength,
                                    char* dst, int dstLength, const char* defaultChar,
                                    BOOL* usedDefault);

namespace winplat {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
WINPLAT_API std::string WideToUtf8(std::u16string_view text);

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
WINPLAT_API std::u16string Utf8ToWide(std::string_view text);

// UTF-16 to the narrow text of codePage (CP_ACP, CP_UTF8 or 1252); unmappable
// characters become '?' and set *usedDefault when given.
WINPLAT_API std::string WideToCodePage(std::u16string_view text, UINT codePage,
                                       bool* usedDefault = nullptr);

// Narrow text of codePage (CP_ACP, CP_UTF8 or 1252) to UTF-16.
WINPLAT_API std::u16string CodePageToWide(std::string_view text, UINT codePage);

// UTF-8 to UTF-16, refusing invalid input: false, with *out unchanged, when the text holds
// an overlong form, an encoded surrogate, a value above U+10FFFF, a cut-short sequence or
// a byte that starts none.
WINPLAT_API bool StrictUtf8ToWide(std::string_view text, std::u16string* out);

// UTF-16 to UTF-8, refusing invalid input: false, with *out unchanged, when the text holds
// an unpaired surrogate.
WINPLAT_API bool StrictWideToUtf8(std::u16string_view text, std::string* out);

// The length (1 to 4) of the UTF-8 sequence at text, of which available bytes may be
// read; 0 when that sequence is invalid in the sense of StrictUtf8ToWide.
WINPLAT_API size_t Utf8SequenceLength(const char* text, size_t available);

// Simple (one-to-one) Unicode upper-case mapping of one UTF-16 code unit.
WINPLAT_API WCHAR ToUpper(WCHAR c);

// Simple (one-to-one) Unicode lower-case mapping of one UTF-16 code unit.
WINPLAT_API WCHAR ToLower(WCHAR c);

// The text mapped to upper case code unit by code unit.
WINPLAT_API std::u16string ToUpper(std::u16string_view text);

// The text mapped to lower case code unit by code unit.
WINPLAT_API std::u16string ToLower(std::u16string_view text);

// Compares two texts without regard to case (simple case folding, code unit by code
// unit): negative, zero or positive.
WINPLAT_API int CompareNoCase(std::u16string_view a, std::u16string_view b);

// True when the two texts are equal without regard to case.
WINPLAT_API bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// True when text begins with prefix, compared without regard to case.
WINPLAT_API bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

// The length of a zero-terminated wide string (0 for null).
WINPLAT_API size_t WideLength(const WCHAR* text);

}  // namespace winplat

// Case-insensitive compare of two zero-terminated wide strings (as CompareNoCase).
WINPLAT_API int _wcsicmp(const WCHAR* a, const WCHAR* b);

// Case-insensitive compare of at most count characters.
WINPLAT_API int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);

// Length of a zero-terminated wide string.
WINPLAT_API size_t wcslen(const WCHAR* text);

// Ordinal compare of two zero-terminated wide strings.
WINPLAT_API int wcscmp(const WCHAR* a, const WCHAR* b);

// Copies src into dst of size characters; 0 on success, EINVAL or ERANGE (dst emptied).
WINPLAT_API int wcscpy_s(WCHAR* dst, size_t size, const WCHAR* src);

// Appends src to dst of size characters; 0 on success, EINVAL or ERANGE (dst emptied).
WINPLAT_API int wcscat_s(WCHAR* dst, size_t size, const WCHAR* src);

// Maps the zero-terminated text in place to upper case; 0, or EINVAL when it does not
// end within size characters.
WINPLAT_API int _wcsupr_s(WCHAR* text, size_t size);

// Maps the zero-terminated text in place to lower case; 0, or EINVAL.
WINPLAT_API int _wcslwr_s(WCHAR* text, size_t size);

// Decimal integer after optional white space and sign; no number gives 0; values beyond
// the 32-bit range give INT32_MAX or INT32_MIN. Independent of the C locale.
WINPLAT_API int _wtoi(const WCHAR* text);

// As _wtoi, for the 32-bit LONG.
WINPLAT_API LONG _wtol(const WCHAR* text);

// Decimal (or hexadecimal "0x") floating-point number after optional white space, with
// '.' as the decimal point whatever the C locale; no number gives 0.
WINPLAT_API double _wtof(const WCHAR* text);

// Unsigned 32-bit number in base 2-36 (0: "0x" hex, "0" octal, else decimal) after
// optional white space, sign and, for base 16, "0x". A '-' negates the value modulo 2^32;
// a value beyond 32 bits gives 0xFFFFFFFF. *end, when given, points after the number
// (at text when there is none).
WINPLAT_API DWORD wcstoul(const WCHAR* text, WCHAR** end, int base);

// Signed 32-bit variant of wcstoul: beyond the range gives INT32_MAX or INT32_MIN.
WINPLAT_API LONG wcstol(const WCHAR* text, WCHAR** end, int base);
