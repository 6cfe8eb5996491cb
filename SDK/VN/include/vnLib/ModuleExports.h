// The two exports every framework module offers, as the host and the component loaders
// look them up by name: GetFactory hands out a new factory for an object ID, and
// GetObjectCount tells the module's live-object count. Declarations only.
#pragma once

#include <cstdint>

#include "ITalFactory.h"

namespace vnLib {

inline constexpr char kGetFactoryName[] = "GetFactory";
inline constexpr char kGetObjectCountName[] = "GetObjectCount";

// A new factory of `objectId` in *factory with one reference for the caller.
using GetFactoryFunction = VNRESULT (*)(const _TALGUID* objectId, ITalFactory2** factory);
// The module's live-object count.
using GetObjectCountFunction = int32_t (*)();

}  // namespace vnLib
