// Binds the vnLib:: classes of a test binary to vnLib.dll of the build's bin folder (the
// test binary's own folder), once per process. Call it from a fixture's SetUp before any
// vnLib:: object exists; any thread.
#pragma once

#include "vnLib/CoreApi.h"

namespace vntest {

// True when the core module is loaded and bound.
inline bool BindCoreModule() {
  static const bool bound = vnLib::LoadCoreModule() != nullptr;
  return bound;
}

}  // namespace vntest
