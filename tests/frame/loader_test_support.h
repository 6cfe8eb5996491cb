// The frame's loader, settings and isolation tests share the framework fixture of
// tests/support and the folders of the frame's own fixture stand-ins. Use from the
// test's main thread.
#pragma once

#include <filesystem>

#include "framework_fixture.h"

namespace vntest {

// The folder of the fixture stand-ins of one kind (core-recording, fake-settings, ...).
inline std::filesystem::path FixtureFolder(const char* kind) {
  return BinFolder() / "frame_fixtures" / kind;
}

}  // namespace vntest
