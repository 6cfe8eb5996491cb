#include "filetrust/signed_guard_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "filetrust/errors.h"
#include "filetrust/file.h"
#include "filetrust/file_descriptor.h"

namespace gfs {
namespace {

constexpr char16_t kLabel[] = u"CSignedGuardFile::getGuardFileSha1()";

[[noreturn]] void throwCopyFailure(const char16_t* call) {
  throw file_io_error(kLabel, call, static_cast<uint32_t>(errno));
}

// An anonymous in-memory file holding bytes, sealed so that nobody can change it, read
// from its start.
FileDescriptor sealedCopy(const std::vector<uint8_t>& bytes) {
  FileDescriptor copy(::memfd_create("signed guard file", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!copy.isOpen()) throwCopyFailure(u"memfd_create");
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(copy.get(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) throwCopyFailure(u"write");
    written += static_cast<size_t>(count);
  }
  if (::fcntl(copy.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
      0) {
    throwCopyFailure(u"fcntl");
  }
  if (::lseek(copy.get(), 0, SEEK_SET) != 0) throwCopyFailure(u"lseek");
  return copy;
}

}  // namespace

CSignedGuardFile::CSignedGuardFile(const std::u16string& fileName, uint32_t lotsUsed,
                                   const CSha1& signedSha1)
    : CGuardFile(fileName, lotsUsed), signedSha1_(signedSha1) {}

CSignedGuardFile::~CSignedGuardFile() = default;

void CSignedGuardFile::getGuardFileSha1(CIniFile& /*reader*/, const std::u16string& baseName,
                                        const std::u16string& key, CSha1& out) {
  std::vector<uint8_t> bytes;
  CMemFile::load(name, bytes);
  CSha1 current;
  current.calc(bytes.data(), bytes.size());
  if (!signedSha1_.isSet() || current != signedSha1_) {
    throw file_not_trusted_error(
        name + u": \r\nThe Guard File changed after its signature was verified\r\n");
  }
  CIniFile signedBytes(name, sealedCopy(bytes));
  CGuardFile::getGuardFileSha1(signedBytes, baseName, key, out);
}

}  // namespace gfs
