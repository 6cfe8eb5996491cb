// The core module's operations, one function per ordinal of VNLIB_CORE_OPERATIONS, each
// defined in the source file of its family. They never throw and may be called from any
// thread unless their family says otherwise.
#pragma once

#include "framework/shared/no_throw.h"
#include "vnLib/CoreOrdinals.h"

namespace vnLib::core::impl {

using vnframework::NoThrow;

#define VNLIB_DECLARE_OPERATION(ordinal, name, result, params) result name params noexcept;
VNLIB_CORE_OPERATIONS(VNLIB_DECLARE_OPERATION)
#undef VNLIB_DECLARE_OPERATION

}  // namespace vnLib::core::impl
