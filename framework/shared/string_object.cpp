#include "framework/shared/string_object.h"

#include <new>

#include "framework/shared/no_throw.h"

namespace vnframework {

vnLib::IStringObject* CStringObject::Create(const char16_t* text) noexcept {
  auto* object = new (std::nothrow) CStringObject;
  if (object == nullptr) return nullptr;
  object->AddRef();
  if (!object->SetString(text)) {
    object->Release();
    return nullptr;
  }
  return object;
}

const char16_t* CStringObject::GetString() {
  std::lock_guard<std::mutex> hold(lock_);
  return text_.c_str();
}

uint32_t CStringObject::GetLength() {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<uint32_t>(text_.size());
}

bool CStringObject::SetString(const char16_t* text) {
  std::lock_guard<std::mutex> hold(lock_);
  return NoThrow(false, [&] {
    text_.assign(text != nullptr ? text : u"");
    return true;
  });
}

}  // namespace vnframework
