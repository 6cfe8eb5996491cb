// CByteArray owns a run of bytes: a serial number or a key identifier of a certificate, or
// the expected value of one. A value type used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfs {

class CByteArray {
 public:
  CByteArray() = default;
  // A copy of length bytes at data; empty when data is null or length is 0.
  CByteArray(const uint8_t* data, size_t length) { assign(data, length); }

  // Replaces the bytes with a copy of length bytes at data; null or 0 empties it.
  void assign(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) {
      bytes_.clear();
    } else {
      bytes_.assign(data, data + length);
    }
  }
  // The bytes (null when empty).
  const uint8_t* data() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  // The number of bytes.
  size_t length() const { return bytes_.size(); }
  // True when there are no bytes.
  bool empty() const { return bytes_.empty(); }
  // As an expectation: empty matches anything, otherwise the same bytes.
  bool matches(const CByteArray& actual) const { return empty() || *this == actual; }

  bool operator==(const CByteArray& other) const { return bytes_ == other.bytes_; }
  bool operator!=(const CByteArray& other) const { return !(*this == other); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace gfs
