/*
 * Looks up the SHA-1 listed for a data file's base name and compares it with the computed one.
 * verify gathers its findings in a report and throws it for a mismatch as well as for a missing
 * entry.
 */
#include "filetrust/guard_file.h"

#include <sstream>

#include "filetrust/errors.h"

namespace gfs {

CGuardFile::CGuardFile(const std::u16string& fileName, uint32_t lotsUsed)
    : CFile(fileName), lotsUsed(lotsUsed) {}

CGuardFile::~CGuardFile() = default;

void CGuardFile::verify(CFile& dataFile) {
  dataFile.calcSha1();
  const std::u16string baseName = dataFile.getBaseName();
  std::basic_ostringstream<char16_t> report;
  report << name << u": \r\n";
  // The reader is local, so each verification opens the guard file again and closes it on return
  // or throw.
  CIniFile reader(name);
  CSha1 listed;
  try {
    getGuardFileSha1(reader, baseName, u"SHA1", listed);
    // Both values must be set: two unset values are equal but vouch for nothing.
    const CSha1& actual = dataFile.getSha1();
    if (listed.isSet() && actual.isSet() && listed == actual) return;
    report << u"File's Sha1 value " << actual << u" Did not match the listed trusted Sha1 value of "
           << listed << u"\r\n";
  } catch (const no_value_error&) {
    report << u"The File's Sha1 value was not listed at all" << u"\r\n";
  }
  throw file_not_trusted_error(report.str());
}

void CGuardFile::getGuardFileSha1(CIniFile& reader, const std::u16string& baseName,
                                  const std::u16string& key, CSha1& out) {
  // For "a.dll" this is "File-a.dll"; the reader adds the brackets itself.
  const std::u16string section = u"File-" + baseName;
  std::u16string value;
  if (!reader.getValue(section, key, value)) {
    throw no_value_error(u"CGuardFile::getGuardFileSha1()",
                         section + u" " + key + u" is not listed in the Guard File.");
  }
  out.set(value);
}

}  // namespace gfs
