// CSignedGuardFile is a guard file whose signature has verified: it vouches only with the
// bytes that signature covered, kept in memory from the signature check on, so a guard
// file changed or swapped on disk after its signature was verified changes nothing. The
// bytes are indexed once, so proving many files against one guard costs one lookup each.
// A value type, like CGuardFile; copies share the same index. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "filetrust/file.h"
#include "filetrust/guard_file.h"
#include "filetrust/indexed_ini_file.h"
#include "filetrust/ini_file.h"
#include "filetrust/sha1.h"

namespace gfs {

class CSignedGuardFile : public CGuardFile {
 public:
  // The guard file fileName, whose signature covered exactly signedBytes.
  CSignedGuardFile(const std::u16string& fileName, uint32_t lotsUsed, CFileBytes signedBytes);
  CSignedGuardFile(const CSignedGuardFile&) = default;
  CSignedGuardFile& operator=(const CSignedGuardFile&) = default;
  ~CSignedGuardFile() override;

  // Looks the value up in the signed bytes' index; reader, which would read the file by
  // its name, is not used.
  void getGuardFileSha1(CIniFile& reader, const std::u16string& baseName, const std::u16string& key,
                        CSha1& out) override;

 private:
  std::shared_ptr<CIndexedIniFile> signedText_;
};

}  // namespace gfs
