// Writing downloaded, proved configuration files into the settings store. The config file
// goes first, and when it cannot be applied nothing else of the run is written; each
// common file and annotation script is written whole or has its earlier values put back,
// and the first that fails stops the files after it. One thread.
#pragma once

#include <string>

#include "Include/qtSettingsHelper.h"
#include "voradacomm/versions_file.h"
#include "winplat/types.h"

namespace lumpath {

// Writes the files of *files (their contents downloaded) into the settings store; the
// config file, when configChanged, first, and it leaves the table.
void ApplyFiles(CSettingsHelper& settings, FileTable* files, bool configChanged);

// Writes the sections of the config file `text` ("config", "SearchCommon", "annotation",
// "urls"; of each kind only the first processed section counts), then "ConfigVersion" =
// version. E_FAIL when the text does not parse, holds no section, a section has no type,
// or the "config" section cannot be written (its "ServerIP" is then put back); what
// earlier sections wrote stays. Otherwise the result of the "ConfigVersion" write.
HRESULT ApplyConfigFile(CSettingsHelper& settings, const std::u16string& text,
                        const std::u16string& version);

}  // namespace lumpath
