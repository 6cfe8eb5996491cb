// The core module's buffer object (vnLib::IBufferObject): a framework object holding one
// byte buffer, which it resizes under its own lock, so any thread may call it.
#pragma once

#include <mutex>

#include "frame/object_base.h"
#include "vnLib/Values.h"

namespace vnLib::core::impl {

class CBufferObject : public CTalObject<IBufferObject, IID_BufferObject> {
 public:
  bool SetSize(uint32_t bytes) override;
  uint32_t GetSize() override;
  CByteBuffer* GetByteBuffer() override { return &buffer_; }

 private:
  std::mutex lock_;
  CByteBuffer buffer_;  // resized under lock_
};

}  // namespace vnLib::core::impl
