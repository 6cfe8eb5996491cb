// CTalCryptSha1 is the optional SHA-1 provider through the maker's own crypto library.
// One process-wide object lives in the module's table of static objects: it registers
// itself when built and withdraws when destroyed. This module never loads the library, so
// the provider stays empty and the certificate toolkit computes every digest. Built and
// destroyed at module load and unload; only read in between, from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gfs {

class CTalCryptSha1 {
 public:
  // Registers this object as the process-wide provider.
  CTalCryptSha1();
  CTalCryptSha1(const CTalCryptSha1&) = delete;
  CTalCryptSha1& operator=(const CTalCryptSha1&) = delete;
  // Withdraws the registration.
  virtual ~CTalCryptSha1();

  // Digest of a buffer into 20 bytes; false when the library is not loaded.
  virtual bool calc(const uint8_t* data, size_t length, uint8_t* digest) const;
  // Digest of a file into 20 bytes; false when the library is not loaded.
  virtual bool calc(const std::u16string& fileName, uint8_t* digest) const;

  // True when the maker's library is loaded (never in this module).
  bool isLoaded() const { return loaded_; }
  // True when digests must come from the maker's library (never in this module).
  bool isRequired() const { return required_; }

  // The registered provider, or null outside the module (for example in tests).
  static const CTalCryptSha1* registered();

 private:
  bool loaded_ = false;
  bool required_ = false;
};

}  // namespace gfs
