// CFile is the base of every file the component handles: a wide file name and the file's
// SHA-1 value, computed on first need and kept until the name changes. CMemFile reads a
// whole file into memory. File names are UTF-16 and reach the file system as UTF-8; only
// regular files of at most kFileSizeLimit bytes are read. A file object is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filetrust/sha1.h"

namespace gfs {

class CFile {
 public:
  explicit CFile(const std::u16string& fileName);
  CFile(const CFile&) = default;
  CFile& operator=(const CFile&) = default;
  virtual ~CFile();

  // Stores a different name and forgets the SHA-1 value; false when the name is the same.
  virtual bool setName(const std::u16string& fileName);
  // The file's name.
  virtual std::u16string getName() const;
  // The name as the file system takes it (UTF-8).
  virtual std::string getMultiByteName() const;
  // The part after the last backslash, else after the last slash, else the whole name.
  virtual std::u16string getBaseName() const;
  // Computes the file's SHA-1 value unless it is already known; the file must be a regular
  // file of at most kFileSizeLimit bytes.
  virtual void calcSha1();
  // The SHA-1 value (unset until calcSha1).
  virtual CSha1& getSha1();
  // Forgets the SHA-1 value and empties the name.
  virtual void clear();

 protected:
  CSha1 sha;
  std::u16string name;
};

// A file's bytes read once and never changed, shared by every reader of them: a signature
// check, a digest and a parse of the same bytes see the same bytes.
using CFileBytes = std::shared_ptr<const std::vector<uint8_t>>;

class CMemFile {
 public:
  // Replaces buffer with the named file's bytes; file_io_error, with an empty buffer,
  // when the file is no regular file of at most kFileSizeLimit bytes or cannot be read.
  static void load(const std::u16string& fileName, std::vector<uint8_t>& buffer);
  // The named file's bytes, as load reads them.
  static CFileBytes loadShared(const std::u16string& fileName);
};

}  // namespace gfs
