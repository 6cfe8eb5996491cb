#include "vnLib/Values.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

IStringObject* CreateStringObject(const char16_t* text) {
  return core::Api().CreateStringObject(text);
}

IValueArray* CreateArrayObject() { return core::Api().CreateArrayObject(); }

IBufferObject* CreateBufferObject() { return core::Api().CreateBufferObject(); }

}  // namespace vnLib
