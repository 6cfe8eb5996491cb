// CSignedGuardFile is a guard file whose signature has verified: it vouches only with the
// bytes that signature covered. Each lookup reads the file whole, refuses it when its
// SHA-1 is no longer the signed one, and parses a sealed in-memory copy of exactly those
// bytes, so a guard file changed or swapped after its signature was verified vouches for
// nothing. A value type, like CGuardFile; one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "filetrust/guard_file.h"
#include "filetrust/ini_file.h"
#include "filetrust/sha1.h"

namespace gfs {

class CSignedGuardFile : public CGuardFile {
 public:
  // The guard file fileName, whose signature covered bytes with the SHA-1 signedSha1.
  CSignedGuardFile(const std::u16string& fileName, uint32_t lotsUsed, const CSha1& signedSha1);
  CSignedGuardFile(const CSignedGuardFile&) = default;
  CSignedGuardFile& operator=(const CSignedGuardFile&) = default;
  ~CSignedGuardFile() override;

  // Looks the value up in the signed bytes (reader only names the file); throws
  // file_not_trusted_error when the file no longer holds them.
  void getGuardFileSha1(CIniFile& reader, const std::u16string& baseName, const std::u16string& key,
                        CSha1& out) override;

 private:
  CSha1 signedSha1_;
};

}  // namespace gfs
