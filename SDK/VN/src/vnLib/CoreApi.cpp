#include "vnLib/CoreApi.h"

#include "winplat/modules.h"

namespace vnLib {
namespace core {
namespace {

Functions bound;

// Takes entry `ordinal` of `table` as a `Function`; false when it is not offered.
template <class Function>
bool Take(const OrdinalTable& table, uint32_t ordinal, Function* slot) {
  if (ordinal >= table.count || table.entries[ordinal] == nullptr) return false;
  *slot = reinterpret_cast<Function>(table.entries[ordinal]);
  return true;
}

}  // namespace

const Functions& Api() { return bound; }

}  // namespace core

bool BindCoreApi(HMODULE coreModule) {
  if (coreModule == nullptr) return false;
  const auto getTable = reinterpret_cast<core::GetOrdinalTableFunction>(
      GetProcAddress(coreModule, core::kGetOrdinalTableName));
  if (getTable == nullptr) return false;
  const core::OrdinalTable* table = getTable();
  if (table == nullptr || table->entries == nullptr) return false;

  core::Functions functions;
  bool complete = true;
#define VNLIB_CORE_TAKE(ordinal, name, result, params) \
  complete = core::Take(*table, ordinal, &functions.name) && complete;
  VNLIB_CORE_OPERATIONS(VNLIB_CORE_TAKE)
#undef VNLIB_CORE_TAKE
  if (!complete) return false;
  core::bound = functions;
  return true;
}

HMODULE LoadCoreModule() {
  HMODULE coreModule = LoadLibraryExW(u"vnLib.dll", nullptr, 0);
  if (coreModule != nullptr && !BindCoreApi(coreModule)) {
    FreeLibrary(coreModule);
    return nullptr;
  }
  return coreModule;
}

}  // namespace vnLib
