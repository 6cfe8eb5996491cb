// The resource calls over the resources of data modules.
#include "winplat/resources.h"

#include <algorithm>
#include <cstring>

#include "data_modules.h"
#include "internal.h"
#include "winplat/lasterror.h"

namespace {

using winplat::internal::DataModule;
using winplat::internal::FindDataModule;
using winplat::internal::Resource;
using winplat::internal::ResourceContainer;
using winplat::internal::ResourceId;
using winplat::internal::ResourceIdFromArgument;

// The resources of a loaded data module; null with the last error set (6 for a handle
// that names no data module, 1812 for a module without resources).
const ResourceContainer* ResourcesOf(const std::shared_ptr<const DataModule>& module,
                                     HMODULE handle) {
  if (!module) {
    SetLastError(winplat::internal::IsDataModuleHandle(handle) ? ERROR_INVALID_HANDLE
                                                               : ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  if (!module->resources) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return module->resources.get();
}

// The resource a handle names when it belongs to `module`'s container, else null (6).
const Resource* OwnResource(HMODULE module, const void* resource) {
  const std::shared_ptr<const DataModule> data = FindDataModule(module);
  if (!data || !data->resources || !data->resources->Owns(resource)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<const Resource*>(resource);
}

// The pointer form of an id as the enumeration callbacks receive it.
WCHAR* IdArgument(const ResourceId& id) {
  return id.IsNumber() ? MAKEINTRESOURCEW(id.number) : const_cast<WCHAR*>(id.text.c_str());
}

}  // namespace

HRSRC FindResourceW(HMODULE module, const WCHAR* name, const WCHAR* type) {
  const std::shared_ptr<const DataModule> data = FindDataModule(module);
  const ResourceContainer* resources = ResourcesOf(data, module);
  if (!resources) return nullptr;
  const std::optional<ResourceId> typeId = ResourceIdFromArgument(type);
  const auto names = typeId ? resources->types().find(*typeId) : resources->types().end();
  if (names == resources->types().end()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  const std::optional<ResourceId> nameId = ResourceIdFromArgument(name);
  const auto found = nameId ? names->second.find(*nameId) : names->second.end();
  if (found == names->second.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<Resource*>(&found->second));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const Resource* own = OwnResource(module, resource);
  if (!own) return nullptr;
  // Empty data still has an address, as a found resource always does.
  static const uint8_t kNoData = 0;
  return const_cast<uint8_t*>(own->data.empty() ? &kNoData : own->data.data());
}

void* LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const Resource* own = OwnResource(module, resource);
  return own ? static_cast<DWORD>(own->data.size()) : 0;
}

int LoadStringW(HMODULE module, UINT id, WCHAR* buffer, int size) {
  if (buffer == nullptr || size < 0 || id > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const HRSRC block = FindResourceW(module, MAKEINTRESOURCEW(static_cast<uint16_t>(id / 16 + 1)),
                                    RT_STRING);
  if (!block) return 0;
  const std::vector<uint8_t>& data = reinterpret_cast<const Resource*>(block)->data;
  // Sixteen strings, each a 16-bit length and that many UTF-16 code units.
  size_t offset = 0;
  for (UINT index = 0;; ++index) {
    uint16_t length;
    if (offset + 2 > data.size()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    std::memcpy(&length, data.data() + offset, 2);
    offset += 2;
    if (offset + 2u * length > data.size()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    if (index == id % 16) {
      const WCHAR* text = reinterpret_cast<const WCHAR*>(data.data() + offset);
      if (size == 0) {
        *reinterpret_cast<const WCHAR**>(buffer) = text;
        return length;
      }
      const int copied = std::min<int>(length, size - 1);
      std::memcpy(buffer, text, 2u * copied);
      buffer[copied] = u'\0';
      return copied;
    }
    offset += 2u * length;
  }
}

BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback, LONG_PTR parameter) {
  using winplat::internal::FailWith;
  if (callback == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const std::shared_ptr<const DataModule> data = FindDataModule(module);
  const ResourceContainer* resources = ResourcesOf(data, module);
  if (!resources) return FALSE;
  if (resources->types().empty()) return FailWith(ERROR_RESOURCE_DATA_NOT_FOUND);
  for (const auto& type : resources->types()) {
    if (!callback(module, IdArgument(type.first), parameter)) {
      return FailWith(ERROR_RESOURCE_ENUM_USER_STOP);
    }
  }
  return TRUE;
}

BOOL EnumResourceNamesW(HMODULE module, const WCHAR* type, ENUMRESNAMEPROCW callback,
                        LONG_PTR parameter) {
  using winplat::internal::FailWith;
  if (callback == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const std::shared_ptr<const DataModule> data = FindDataModule(module);
  const ResourceContainer* resources = ResourcesOf(data, module);
  if (!resources) return FALSE;
  const std::optional<ResourceId> typeId = ResourceIdFromArgument(type);
  const auto names = typeId ? resources->types().find(*typeId) : resources->types().end();
  if (names == resources->types().end()) return FailWith(ERROR_RESOURCE_TYPE_NOT_FOUND);
  for (const auto& name : names->second) {
    if (!callback(module, type, IdArgument(name.first), parameter)) {
      return FailWith(ERROR_RESOURCE_ENUM_USER_STOP);
    }
  }
  return TRUE;
}
