// MemoryFile, the byte buffer that the rule records are encoded into and decoded from: in
// write mode it collects the encoding and saves it as a rules file (the stream's length,
// then the stream compressed and enciphered); in read mode it holds a loaded stream and
// hands it out from a read position that never passes its end, with a budget for the
// memory that the records read from it may take. One thread at a time.

#ifndef RULES_IO_MEMORY_FILE_H_
#define RULES_IO_MEMORY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace rules {

// An allocator whose elements are left uninitialised when a container makes them without
// a value, for byte buffers that are filled right after they are sized.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* element) noexcept {
    ::new (static_cast<void*>(element)) U;
  }
  template <class U, class... Args>
  void construct(U* element, Args&&... args) {
    ::new (static_cast<void*>(element)) U(std::forward<Args>(args)...);
  }
};

// Bytes that a read or a decompression fills as soon as they are made.
using ByteBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

class MemoryFile {
 public:
  // The longest rules stream a rules file may declare (256 MiB).
  static constexpr uint32_t kMaxStreamLength = 256u << 20;
  // The memory budget of the records read from a stream: this many bytes per stream
  // byte, plus a fixed allowance (settings of the build).
  static constexpr uint64_t kBudgetPerStreamByte = VN_RULES_LOAD_BUDGET_PER_BYTE;
  static constexpr uint64_t kBudgetAllowance = VN_RULES_LOAD_BUDGET_ALLOWANCE;

  MemoryFile() = default;
  MemoryFile(MemoryFile&&) = default;
  MemoryFile& operator=(MemoryFile&&) = default;

  // A file that only counts the bytes written to it, to learn an encoding's size before
  // writing it for real; its buffer stays empty.
  static MemoryFile ForSizing();

  // Appends `count` bytes; false in read mode or when the buffer cannot grow.
  bool WriteBytes(const void* data, size_t count);

  // Makes room for `count` more bytes, so writing them grows the buffer at most once;
  // false in read mode or when memory is short.
  bool Reserve(size_t count);

  // Write side: the bytes written so far.
  size_t BytesWritten() const { return sizingOnly_ ? sizedBytes_ : buffer_.size(); }

  // Copies the next `count` bytes to `destination`; false, copying nothing, outside read
  // mode or when fewer bytes remain.
  bool ReadBytes(size_t count, void* destination) {
    if (count == 0) return readMode_;
    const uint8_t* bytes = Take(count);
    if (bytes == nullptr) return false;
    std::memcpy(destination, bytes, count);
    return true;
  }

  // The next `count` bytes, which the read position then passes; null, nothing passed,
  // outside read mode or when fewer bytes remain. The bytes stay valid while the file
  // lives and is not loaded again.
  const uint8_t* Take(size_t count) {
    if (!readMode_ || count > Remaining()) return nullptr;
    const uint8_t* bytes = data_.data() + position_;
    position_ += static_cast<uint32_t>(count);
    return bytes;
  }

  // Switches to read mode over `stream`, read from its start, with a fresh memory budget;
  // false, nothing changed, for a stream longer than a 32-bit length can state.
  bool StartReading(std::vector<uint8_t> stream);

  // Read side: takes `bytes` of the records' memory from the budget. False, with one
  // error trace per load, once the budget is spent; the reader then fails.
  bool Charge(uint64_t bytes);

  // Writes the buffer as a rules file at `path` (UTF-8), replacing an existing file: the
  // file is written beside it and renamed over it, so a failed or killed save leaves the
  // earlier file as it was.
  bool SaveFile(const std::string& path);

  // Loads the rules file at `path` (UTF-8) and switches to read mode over its stream;
  // false, with an error trace, for a file that is not a well-formed rules file.
  bool LoadFile(const std::string& path);

  // The encoding written so far.
  const std::vector<uint8_t>& Buffer() const { return buffer_; }
  bool ReadMode() const { return readMode_; }
  // Read side: the stream's length and the offset of the next byte to read.
  uint32_t Length() const { return length_; }
  uint32_t Position() const { return position_; }
  // Read side: the bytes left after the read position.
  size_t Remaining() const { return length_ - position_; }

 private:
  std::vector<uint8_t> buffer_;
  // A sizing file counts its writes in `sizedBytes_` instead of keeping them.
  bool sizingOnly_ = false;
  size_t sizedBytes_ = 0;
  uint32_t position_ = 0;
  bool readMode_ = false;
  // The stream, with one spare byte beyond `length_` that no read reaches.
  ByteBuffer data_;
  uint32_t length_ = 0;
  // What is left of the memory budget of the stream's records.
  uint64_t budget_ = 0;
  bool budgetSpent_ = false;

  void StartBudget();
};

}  // namespace rules

#endif  // RULES_IO_MEMORY_FILE_H_
