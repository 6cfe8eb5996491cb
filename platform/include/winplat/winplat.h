// Everything libwinplat.so offers: the stand-in for the Windows services the module and
// the framework stand-ins call. Include this, or the one header of the service needed.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"
#include "winplat/format.h"
#include "winplat/guid.h"
#include "winplat/handles.h"
#include "winplat/files.h"
#include "winplat/paths.h"
#include "winplat/modules.h"
#include "winplat/sync.h"
#include "winplat/machine.h"
#include "winplat/debug.h"

// Registry, CryptoAPI OID registration, tracing, cabinets, the user and locale,
// resources and version information.
#include "winplat/registry.h"
#include "winplat/crypt_oid.h"
#include "winplat/trace.h"
#include "winplat/cabinet.h"
#include "winplat/user.h"
#include "winplat/locale.h"
#include "winplat/resources.h"
#include "winplat/version.h"
#include "winplat/com.h"
#include "winplat/automation.h"
#include "winplat/environment.h"
#include "winplat/memory.h"
#include "winplat/winhttp.h"
