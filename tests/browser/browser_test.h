// The fixture of the browser-integration tests: a fresh machine root with the core module
// bound, and the places of the built sample modules.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "bin_folder.h"
#include "core_module.h"
#include "machine_root.h"
#include "winplat/text.h"

namespace browsertest {

using vntest::BinFolder;

inline std::u16string Wide(const std::filesystem::path& path) {
  return winplat::Utf8ToWide(path.string());
}

// Writes `text` as the whole file at `path` (folders created).
void WriteText(const std::filesystem::path& path, const std::string& text);
// The whole file at `path`; "<missing>" when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
// Sets a REG_SZ value under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER, creating the key.
void SetRegistryString(HKEY__* root, const char16_t* key, const char16_t* name,
                       const char16_t* value);

class BrowserTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override { ASSERT_TRUE(vntest::BindCoreModule()); }
};

}  // namespace browsertest
