// The reader of isolate.ini, the file that names the framework installation's silo and
// the registry root of its isolation settings. It reads section "isolation" in the manner
// of the system's profile functions: UTF-16LE with a byte-order mark or ANSI text, lines
// ended by CR LF, ';' and '#' comments, section and key names matched without regard to
// case by prefix. A pure function of the file; any thread.
#pragma once

#include "winplat/types.h"

// With a key: copies the key's value in section "isolation" of the file at `path` into
// `buffer` of `size` characters (cut to fit, zero-terminated) and returns its length; a
// missing or empty value gives `fallback` (null: empty) instead. Without a key: lists the
// section's lines as zero-terminated entries ("name=value", or the line) ended by one
// more zero, at most size - 2 characters of entries, and returns their length. A null
// path or buffer gives 0.
DWORD GetIsolationProfileString(const char16_t* key, const char16_t* fallback, char16_t* buffer,
                                DWORD size, const char16_t* path);
