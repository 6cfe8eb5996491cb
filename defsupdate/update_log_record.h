// The update-log record: one record of the generic log's update log with the version
// text of the definitions just processed. Any thread may call.
#pragma once

#include "winplat/types.h"

// Source flags of the record.
inline constexpr bool kLogFromUpdateEngine = false;
inline constexpr bool kLogFromDefinitionsRun = true;

// Writes the record: element 0 left empty, element 1 an array of the version text and
// the source flag (a bool). S_OK; the log's opening or writing failure; E_OUTOFMEMORY
// when the arrays cannot be made; E_FAIL when the record cannot be filled. A failure
// to store the flag is only traced.
HRESULT WriteUpdateLogRecord(bool sourceFlag, const char16_t* version);
