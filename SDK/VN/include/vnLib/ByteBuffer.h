// CByteBuffer owns one block of bytes on the process heap: empty (no data, size 0) until
// allocated, freed when destroyed. Buffer objects of the core module hand one out, so any
// module may grow or empty it. One buffer is used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vnLib {

class CByteBuffer {
 public:
  CByteBuffer() = default;
  ~CByteBuffer() { Free(); }
  CByteBuffer(const CByteBuffer&) = delete;
  CByteBuffer& operator=(const CByteBuffer&) = delete;

  // Replaces the contents with `size` zero bytes; false (and empty) when memory ran out.
  bool Allocate(uint32_t size) {
    Free();
    if (size == 0) return true;
    data_ = static_cast<uint8_t*>(std::calloc(size, 1));
    if (data_ == nullptr) return false;
    size_ = size;
    return true;
  }

  // Changes the size, keeping the leading bytes and zeroing new ones; false (contents
  // unchanged) when memory ran out.
  bool Resize(uint32_t size) {
    if (size == 0) {
      Free();
      return true;
    }
    auto* grown = static_cast<uint8_t*>(std::realloc(data_, size));
    if (grown == nullptr) return false;
    if (size > size_) std::memset(grown + size_, 0, size - size_);
    data_ = grown;
    size_ = size;
    return true;
  }

  // Frees the bytes; the buffer is empty afterwards.
  void Free() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }

  // The bytes, null when empty.
  uint8_t* GetBuffer() { return data_; }
  const uint8_t* GetBuffer() const { return data_; }
  // The number of bytes.
  uint32_t GetSize() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace vnLib
