// Translation of framework result codes into HRESULTs, where a framework result leaves
// through an HRESULT interface. A pure function; any thread.
#pragma once

#include "VnResult.h"
#include "winplat/types.h"

// S_FALSE for VN_OK_FALSE and S_OK for every other success; the five framework codes
// 0x80010200 to 0x80010204 and VN_E_FAIL map to their HRESULTs; any other failure gives
// E_UNEXPECTED.
HRESULT HResultFromVnResult(VNRESULT result);
