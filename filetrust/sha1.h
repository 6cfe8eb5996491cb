// CSha1 is the component's SHA-1 value: 20 digest bytes that may be unset, compared,
// read from and written as 40 hexadecimal digits, and computed over a buffer or a file.
// Guard files compare a data file's value with the listed one; key identifiers compare
// with the SHA-1 of a public key. A value is a plain object used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace gfs {

class CSha1 {
 public:
  static constexpr size_t kSize = 20;

  // An unset value.
  CSha1();
  // A value set to the 20 bytes at digest.
  explicit CSha1(const uint8_t* digest);
  CSha1(const CSha1&) = default;
  CSha1& operator=(const CSha1&) = default;
  virtual ~CSha1();

  // Equal when both are unset, or both are set with the same bytes.
  virtual bool operator==(const CSha1& other) const;
  virtual bool operator!=(const CSha1& other) const;
  // An unset value is less than a set one; set values compare their bytes unsigned.
  virtual bool operator<(const CSha1& other) const;
  virtual bool operator<=(const CSha1& other) const;
  virtual bool operator>(const CSha1& other) const;
  virtual bool operator>=(const CSha1& other) const;
  // True when the value holds a digest.
  virtual bool isSet() const;
  // Sets the value to the 20 bytes at digest; null unsets it.
  virtual void set(const uint8_t* digest);
  // Sets the value from exactly 40 hexadecimal digits (either case).
  virtual void set(const std::u16string& hex);
  // Sets the value to the digest of length bytes at data.
  virtual void calc(const uint8_t* data, size_t length);
  // Sets the value to the digest of the named file's bytes; the file must be a regular file.
  virtual void calc(const std::u16string& fileName);
  // The same for a regular file of at most sizeLimit bytes.
  void calc(const std::u16string& fileName, uint64_t sizeLimit);
  // Copies the 20 bytes into out, which holds size bytes.
  virtual void get(uint8_t* out, size_t size) const;
  // Unsets the value and zeroes its bytes.
  virtual void clear();

  // Converts hex digits into bytes at out (room for 20); returns the count written.
  static size_t ConvertHexStringToBin(const std::u16string& hex, uint8_t* out);

 private:
  // Applies the choice between the maker's library and the toolkit; computeWithProvider
  // asks the registered provider for the digest.
  template <typename ProviderCalc>
  void applyProviderChoice(ProviderCalc computeWithProvider);

  friend std::basic_ostream<char16_t>& operator<<(std::basic_ostream<char16_t>& stream,
                                                  const CSha1& value);

  bool isSet_;
  uint8_t digest_[kSize];
};

// Writes the 20 bytes as 40 lowercase hexadecimal digits, whether the value is set or not.
std::basic_ostream<char16_t>& operator<<(std::basic_ostream<char16_t>& stream,
                                         const CSha1& value);

}  // namespace gfs
