// CGuardFile is a guard file: an INI text that lists, in a section "[File-<base name>]",
// the SHA-1 value of each data file it vouches for under the key "SHA1". It proves a data
// file by comparing the file's SHA-1 with the listed one and throws file_not_trusted_error
// with a report when they differ or the file is not listed. A value type; one thread.
#pragma once

#include <cstdint>
#include <string>

#include "filetrust/file.h"
#include "filetrust/ini_file.h"
#include "filetrust/sha1.h"

namespace gfs {

class CGuardFile : public CFile {
 public:
  // A guard file named fileName; lotsUsed tells whether a list of trusted signers came
  // with it.
  CGuardFile(const std::u16string& fileName, uint32_t lotsUsed);
  CGuardFile(const CGuardFile&) = default;
  CGuardFile& operator=(const CGuardFile&) = default;
  ~CGuardFile() override;

  // Returns when dataFile is listed with its SHA-1 value; otherwise throws.
  virtual void verify(CFile& dataFile);
  // Reads the value listed for baseName under key into out; no_value_error when absent.
  virtual void getGuardFileSha1(CIniFile& reader, const std::u16string& baseName,
                                const std::u16string& key, CSha1& out);

  // The name of the certificate that signed this guard file.
  std::u16string signerName;
  uint32_t lotsUsed;
};

}  // namespace gfs
