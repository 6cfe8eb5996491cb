#include "filetrust/signed_guard_file.h"

#include <utility>

namespace gfs {

CSignedGuardFile::CSignedGuardFile(const std::u16string& fileName, uint32_t lotsUsed,
                                   CFileBytes signedBytes)
    : CGuardFile(fileName, lotsUsed), signedBytes_(std::move(signedBytes)) {}

CSignedGuardFile::~CSignedGuardFile() = default;

void CSignedGuardFile::getGuardFileSha1(CIniFile& /*reader*/, const std::u16string& baseName,
                                        const std::u16string& key, CSha1& out) {
  CIniFile signedText(name, signedBytes_);
  CGuardFile::getGuardFileSha1(signedText, baseName, key, out);
}

}  // namespace gfs
