/*
 * Pairs a file name with a digest of that file worked out on demand, and reads whole files into
 * vectors. Callers run calcSha1 before they use getSha1, because setName and clear leave the value
 * unset. The loaders open the file, check what was opened, and then read exactly the size it
 * reported.
 */
#include "filetrust/file.h"

#include <new>
#include <utility>

#include "filetrust/errors.h"
#include "filetrust/file_size_limit.h"
#include "filetrust/regular_file.h"
#include "filetrust/text_conversion.h"

namespace gfs {

CFile::CFile(const std::u16string& fileName) : name(fileName) {}

CFile::~CFile() = default;

bool CFile::setName(const std::u16string& fileName) {
  if (fileName == name) return false;
  name = fileName;
  sha.clear();
  return true;
}

std::u16string CFile::getName() const { return name; }

std::string CFile::getMultiByteName() const {
  std::string multiByte;
  if (convertUtf16ToUtf8(name, multiByte) != kUtfOk) {
    throw gfsruntime_error(u"CFile::getMultiByteName()",
                           u"could not convert m_strName to multibyte.");
  }
  return multiByte;
}

// A backslash anywhere wins over slashes: "a/b\c" gives "c", while "d\a/b" gives "a/b". A name
// that ends in the separator gives an empty string.
std::u16string CFile::getBaseName() const {
  size_t separator = name.rfind(u'\\');
  if (separator == std::u16string::npos) separator = name.rfind(u'/');
  return separator == std::u16string::npos ? name : name.substr(separator + 1);
}

void CFile::calcSha1() {
  // A known value is kept even if the file's bytes change meanwhile; it has to be cleared before a
  // call reads them again.
  if (!sha.isSet()) sha.calc(name, kFileSizeLimit);
}

CSha1& CFile::getSha1() { return sha; }

void CFile::clear() {
  sha.clear();
  name.clear();
}

void CMemFile::load(const std::u16string& fileName, std::vector<uint8_t>& buffer) {
  const std::u16string label = u"CMemFile::load()";
  buffer.clear();
  std::string path;
  CRegularFile file;
  if (convertUtf16ToUtf8(fileName, path) != kUtfOk || !file.open(path)) {
    throw file_io_error(label + u": stat(" + fileName + u") error: -1");
  }
  // Runs before the allocation, so that the size asked for below is already within the limit.
  file.requireRegular(label, fileName, kFileSizeLimit);
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(file.size()));
  } catch (const std::bad_alloc&) {
    throw file_io_error(label + u": error while allocating buffer to read file (" + fileName +
                        u")");
  }
  // The bytes are those the file held when it was opened: one that shrank or grew since
  // counts as a read error.
  uint8_t beyond = 0;
  if (readFully(file.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      readFully(file.get(), &beyond, 1) != 0) {
    throw file_io_error(label + u": error in reading file (" + fileName + u")");
  }
  buffer.swap(bytes);
}

CFileBytes CMemFile::loadShared(const std::u16string& fileName) {
  std::vector<uint8_t> bytes;
  load(fileName, bytes);
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

}  // namespace gfs
