// The configuration files of the ratings service as the versions file lists them, and
// the choice of those newer than the copies the settings store holds. The versions file
// is XML whose root holds "qta" elements; the first with majorversion "3", minorversion
// "0" and feature "vorada" (without regard to case) lists "file" elements with an
// attribute "type" ("config", "common", or the domain of an annotation script) and child
// elements "name" and "version". Versions compare as decimal numbers. One thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "Include/qtSettingsHelper.h"
#include "winplat/types.h"

namespace lumpath {

// The versions file's name on the ratings server.
inline constexpr char16_t kVersionsFileName[] = u"qta0300_versions.xml";

// One listed file.
struct FileEntry {
  std::u16string version;
  std::u16string type;
  // The downloaded bytes before the first zero byte; empty until downloaded.
  std::string content;
};

// The listed files by lower-cased name, in the order of their UTF-16 code units.
using FileTable = std::map<std::u16string, FileEntry>;

// Reads the versions file's bytes (text of the ANSI code page, up to the first zero byte)
// into *files: S_OK, with *files empty when no "qta" element fits; E_FAIL when the text
// does not parse; E_OUTOFMEMORY. A "file" element without a type, a unique non-empty name
// and version, or with a name or type that is not a safe name (IsSafeName) is passed
// over; of two names equal without regard to case the first stays.
HRESULT ParseVersionsFile(std::string_view bytes, FileTable* files);

// Removes from *files every file that is not newer than the settings store's copy.
// *configChanged tells whether the config file stays: only when its name is the stored
// "ConfigFileName" and its version is above the stored "ConfigVersion". A common file or
// annotation script whose stored values cannot be read counts as changed.
void FindChangedFiles(CSettingsHelper& settings, FileTable* files, bool* configChanged);

// True for the type of the config file and of common files.
bool IsConfigType(std::u16string_view type);
bool IsCommonType(std::u16string_view type);

}  // namespace lumpath
