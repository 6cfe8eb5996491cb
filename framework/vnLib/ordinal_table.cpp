// The one export of the core module: its table of operations indexed by ordinal.
#include <array>

#include "frame/module_export.h"
#include "framework/vnLib/operations.h"

namespace {

using vnLib::core::AnyFunction;
using vnLib::core::OrdinalTable;

constexpr uint32_t HighestOrdinal() {
  uint32_t highest = 0;
#define VNLIB_ORDINAL_VALUE(ordinal, name, result, params) static_cast<uint32_t>(ordinal),
  for (uint32_t ordinal : {VNLIB_CORE_OPERATIONS(VNLIB_ORDINAL_VALUE)}) {
    if (ordinal > highest) highest = ordinal;
  }
#undef VNLIB_ORDINAL_VALUE
  return highest;
}

constexpr uint32_t kTableSize = HighestOrdinal() + 1;

std::array<AnyFunction, kTableSize> BuildEntries() {
  std::array<AnyFunction, kTableSize> entries{};
#define VNLIB_TABLE_ENTRY(ordinal, name, result, params) \
  entries[ordinal] = reinterpret_cast<AnyFunction>(      \
      static_cast<vnLib::core::name##Function>(&vnLib::core::impl::name));
  VNLIB_CORE_OPERATIONS(VNLIB_TABLE_ENTRY)
#undef VNLIB_TABLE_ENTRY
  return entries;
}

const std::array<AnyFunction, kTableSize> entries = BuildEntries();
const OrdinalTable table = {kTableSize, entries.data()};

}  // namespace

// Hands out the table of the core module's operations (vnLib::core::kGetOrdinalTableName).
VN_MODULE_EXPORT const OrdinalTable* VnLibGetOrdinalTable() { return &table; }
