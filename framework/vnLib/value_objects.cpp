// Buffer, string and product-information objects.
#include <new>

#include "framework/shared/string_object.h"
#include "framework/vnLib/buffer_object.h"
#include "framework/vnLib/operations.h"

namespace vnLib::core::impl {

bool CBufferObject::SetSize(uint32_t bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  return buffer_.Resize(bytes);
}

uint32_t CBufferObject::GetSize() {
  std::lock_guard<std::mutex> hold(lock_);
  return buffer_.GetSize();
}

IStringObject* CreateStringObject(const char16_t* text) noexcept {
  return vnframework::CStringObject::Create(text);
}

IBufferObject* CreateBufferObject() noexcept {
  auto* object = new (std::nothrow) CBufferObject;
  if (object != nullptr) object->AddRef();
  return object;
}

ITalBase* CreateProductInfoObject() noexcept {
  // The product-information object carries nothing the framework's callers read; it is
  // a framework object that lives as long as its holder.
  auto* object = new (std::nothrow) CTalObject<ITalBase>;
  if (object != nullptr) object->AddRef();
  return object;
}

}  // namespace vnLib::core::impl
