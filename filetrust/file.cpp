#include "filetrust/file.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>

#include "filetrust/errors.h"
#include "filetrust/text_conversion.h"
#include "winplat/format.h"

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

std::u16string CFile::getBaseName() const {
  size_t separator = name.rfind(u'\\');
  if (separator == std::u16string::npos) separator = name.rfind(u'/');
  return separator == std::u16string::npos ? name : name.substr(separator + 1);
}

void CFile::calcSha1() {
  if (!sha.isSet()) sha.calc(name);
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
  struct stat status;
  const int statResult =
      convertUtf16ToUtf8(fileName, path) == kUtfOk ? ::stat(path.c_str(), &status) : -1;
  if (statResult != 0) {
    throw file_io_error(winplat::FormatW(u"%s: stat(%s) error: %d", label, fileName, statResult));
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
  if (!file) throw file_io_error(label + u": _wfopen(" + fileName + u")");
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(status.st_size));
  } catch (const std::bad_alloc&) {
    throw file_io_error(label + u": error while allocating buffer to read file (" + fileName +
                        u")");
  }
  // A file that shrank since stat counts as a read error, like a failing stream.
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get()) || read != bytes.size()) {
    throw file_io_error(label + u": error in reading file (" + fileName + u")");
  }
  buffer.swap(bytes);
}

}  // namespace gfs
