/*
 * Answers guard-file lookups from the bytes given at construction, through an index that copies
 * share.
 */
#include "filetrust/signed_guard_file.h"

#include <utility>

namespace gfs {

CSignedGuardFile::CSignedGuardFile(const std::u16string& fileName, uint32_t lotsUsed,
                                   CFileBytes signedBytes)
    : CGuardFile(fileName, lotsUsed),
      signedText_(std::make_shared<CIndexedIniFile>(fileName, std::move(signedBytes))) {}

CSignedGuardFile::~CSignedGuardFile() = default;

void CSignedGuardFile::getGuardFileSha1(CIniFile& /*reader*/, const std::u16string& baseName,
                                        const std::u16string& key, CSha1& out) {
  // The qualified call runs the base lookup on signedText_ and avoids calling this override again.
  CGuardFile::getGuardFileSha1(*signedText_, baseName, key, out);
}

}  // namespace gfs
