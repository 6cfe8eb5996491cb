// Binding of the framework core module. The vnLib:: classes call the core module only
// through the operations bound here, so a module binds it once, at load and before any
// vnLib:: object exists, with BindCoreApi; a vnLib:: call before that is a programming
// error. Binding happens on one thread; the bound operations may then be used from any.
#pragma once

#include "vnLib/CoreOrdinals.h"
#include "winplat/types.h"

namespace vnLib {

// Binds every operation of the loaded core module `core` at once; false, with nothing
// bound, when the module lacks its table or any ordinal the vnLib:: classes use.
bool BindCoreApi(HMODULE core);

// Loads "vnLib.dll" by the ordinary search (the folder of the module calling this, then
// the executable's folder, then the system's) and binds it; the loaded module, which stays
// loaded, or null when it does not load or bind.
HMODULE LoadCoreModule();

namespace core {

// The bound operations, one member per ordinal.
struct Functions {
#define VNLIB_CORE_MEMBER(ordinal, name, result, params) name##Function name = nullptr;
  VNLIB_CORE_OPERATIONS(VNLIB_CORE_MEMBER)
#undef VNLIB_CORE_MEMBER
};

// The operations BindCoreApi bound.
const Functions& Api();

}  // namespace core
}  // namespace vnLib
