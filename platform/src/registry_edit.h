// Reads and one-transaction edits of single values, for the records this library keeps
// in the registry itself (default OID function lists, pending file operations). Keys are
// reached from a root key by path, and their access-denied switches apply. Any thread
// may call.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "registry_store.h"
#include "winplat/types.h"

namespace winplat::registry {

// The type and bytes of the value name of the key subKey below root: 2 when the key or
// the value is missing.
DWORD ReadValue(HKEY root, std::u16string_view subKey, std::u16string_view name, DWORD* type,
                std::vector<uint8_t>* data);

// Reads, edits and stores the value (see Store::EditValue) as one change of the store,
// creating the key when missing, and signals the watches the change fires.
DWORD EditValue(HKEY root, std::u16string_view subKey, std::u16string_view name,
                const Store::Edit& edit);

}  // namespace winplat::registry
