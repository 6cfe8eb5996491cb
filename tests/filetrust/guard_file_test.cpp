// The guard-file grammar, its lookups and the report texts of a failed proof, for a guard
// read from its file and for one indexed from its signed bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "filetrust/errors.h"
#include "filetrust/guard_file.h"
#include "filetrust/ini_file.h"
#include "filetrust/signed_guard_file.h"
#include "machine_root.h"
#include "test_files.h"
#include "winplat/text.h"

namespace {

using filetrust_test::writeTestFile;

// SHA-1 of "config data".
const std::string kDataSha1 = "15c91b94fc27b1dc27a634d364ed0e1f97b7b80c";
const std::string kOtherSha1 = "0123456789abcdef0123456789abcdef01234567";

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class GuardFile : public vntest::MachineRootTest {
 protected:
  GuardFile() : dataFile(writeTestFile(machineRoot(), "config.xml", "config data")) {}

  std::u16string writeGuard(const std::string& text) {
    return writeTestFile(machineRoot(), "config.xml.grd", text);
  }

  // The report of verify by a guard read from its file, or "" when the data file is
  // proved; the same guard indexed from its bytes must end the same way.
  std::u16string verifyReport(const std::string& guardText) {
    const std::u16string path = writeGuard(guardText);
    gfs::CGuardFile byName(path, 0);
    gfs::CSignedGuardFile indexed(
        path, 0, std::make_shared<const std::vector<uint8_t>>(guardText.begin(), guardText.end()));
    EXPECT_EQ(outcomeOf(indexed), outcomeOf(byName))
        << testing::PrintToString(guardText.substr(0, 80));
    return reportOf(byName);
  }

  std::u16string reportOf(gfs::CGuardFile& guard) const {
    gfs::CFile data(dataFile);
    try {
      guard.verify(data);
    } catch (const gfs::file_not_trusted_error& e) {
      return e.wideWhat();
    }
    return u"";
  }

  // The report, or the type and text of any other exception.
  std::string outcomeOf(gfs::CGuardFile& guard) const {
    try {
      return winplat::WideToUtf8(reportOf(guard));
    } catch (const gfs::gfsruntime_error& e) {
      return typeid(e).name() + (": " + winplat::WideToUtf8(e.wideWhat()));
    } catch (const std::exception& e) {
      return typeid(e).name() + (": " + std::string(e.what()));
    }
  }

  std::u16string notListedReport() {
    return (machineRoot() / "config.xml.grd").u16string() +
           u": \r\nThe File's Sha1 value was not listed at all\r\n";
  }

  const std::u16string dataFile;
};

TEST_F(GuardFile, DataSha1IsTheOneTheTestsList) {
  gfs::CFile data(dataFile);
  data.calcSha1();
  std::basic_ostringstream<char16_t> hex;
  hex << data.getSha1();
  EXPECT_EQ(hex.str(), wide(kDataSha1));
}

TEST_F(GuardFile, GrammarDecidesWhatIsListed) {
  const std::string entry = "[File-config.xml]\nSHA1=" + kDataSha1 + "\n";
  const std::string longComment = ";" + std::string(9000, 'x') + "\n";
  const std::string nearlyFullLine = ";" + std::string(8100, 'x') + "\n";
  const struct {
    std::string text;
    bool listed;
  } cases[] = {
      {entry, true},
      {"[File-config.xml]\r\nSHA1=" + kDataSha1 + "\r\n", true},
      {"[File-config.xml]\rSHA1=" + kDataSha1 + "\r", true},
      {"[File-config.xml]\nSHA1=" + kDataSha1, true},
      {"[file-CONFIG.XML]\nsha1=" + upper(kDataSha1) + "\n", true},
      {"[File-config.xml]\nSHA1=" + kDataSha1 + " \t ; signed by the build\n", true},
      {"[Other]\nSHA1=" + kOtherSha1 + "\n" + entry, true},
      {"[File-config.xml]\nName=config\n\n;note\nSHA1=" + kDataSha1 + "\n", true},
      {"; caf\xC3\xA9 \xE2\x82\xAC\n" + entry, true},
      {nearlyFullLine + nearlyFullLine + entry, true},
      {entry + "; \xC3\x41 is read only past the entry\n", true},
      {"[File-config.xml]\n SHA1=" + kDataSha1 + "\n", false},
      {"[File-config.xml]\nSHA1 =" + kDataSha1 + "\n", false},
      {" [File-config.xml]\nSHA1=" + kDataSha1 + "\n", false},
      {"[File-config.xml] x\nSHA1=" + kDataSha1 + "\n", false},
      {"; [File-config.xml]\nSHA1=" + kDataSha1 + "\n", false},
      {"[File-other.xml]\nSHA1=" + kDataSha1 + "\n", false},
      {"[File-config.xml]\n[Next]\nSHA1=" + kDataSha1 + "\n", false},
      {"[File-config.xml]\nX=1\n" + entry, false},
      {longComment + entry, false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verifyReport(c.text), c.listed ? u"" : notListedReport())
        << testing::PrintToString(c.text.substr(0, 80));
  }
}

TEST_F(GuardFile, ReportsTextsByteForByte) {
  const std::u16string guard = (machineRoot() / "config.xml.grd").u16string();
  EXPECT_EQ(verifyReport("[File-config.xml]\nSHA1=" + kOtherSha1 + "\n"),
            guard + u": \r\nFile's Sha1 value " + wide(kDataSha1) +
                u" Did not match the listed trusted Sha1 value of " + wide(kOtherSha1) + u"\r\n");
  EXPECT_EQ(verifyReport("[File-other.xml]\n"),
            guard + u": \r\nThe File's Sha1 value was not listed at all\r\n");
}

TEST_F(GuardFile, ErrorsOtherThanAMismatchPassThrough) {
  const std::u16string guard = (machineRoot() / "absent.grd").u16string();
  try {
    gfs::CGuardFile absent(guard, 0);
    gfs::CFile data(dataFile);
    absent.verify(data);
    ADD_FAILURE() << "no guard file";
  } catch (const gfs::file_io_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CIniFile::open(): " + guard + u" failed: 0x2");
  }

  const std::u16string missingData = (machineRoot() / "missing.xml").u16string();
  try {
    gfs::CGuardFile listed(writeGuard("[File-other.xml]\n"), 0);
    gfs::CFile data(missingData);
    listed.verify(data);
    ADD_FAILURE() << "no data file";
  } catch (const gfs::file_io_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CSha1::calc()1: failed to open " + missingData + u", errno: 2");
  }

  EXPECT_THROW(verifyReport("[File-config.xml]\nSHA1=" + kDataSha1.substr(1) + "\n"),
               std::length_error);
  EXPECT_THROW(verifyReport("[File-config.xml]\nSHA1=" + kDataSha1.substr(1) + "g\n"),
               std::invalid_argument);
  // Malformed UTF-8 that a lookup reads before it finds the value.
  for (const std::string& text : {"; \xC3\x41\n[File-config.xml]\nSHA1=" + kDataSha1 + "\n",
                                  std::string("[File-config.xml]\nX=1\n; \xC3\x41\n")}) {
    try {
      verifyReport(text);
      ADD_FAILURE() << "malformed UTF-8 in the guard file";
    } catch (const gfs::gfsruntime_error& e) {
      EXPECT_EQ(e.wideWhat(), u"CIniFile::getLine(): could not determine multibyte char length.");
    }
  }
}

TEST_F(GuardFile, ReaderValuesKeepTextUpToTheLastSemicolon) {
  gfs::CIniFile reader(writeTestFile(machineRoot(), "values.ini",
                                     "[First]\nkey=a;b;c\n[Second]\nKEY=\xC3\xA9t\xC3\xA9  \n"
                                     "[Blank]\n\n"));
  std::u16string value;
  ASSERT_TRUE(reader.getValue(u"Second", u"key", value));
  EXPECT_EQ(value, u"\u00e9t\u00e9");
  ASSERT_TRUE(reader.getValue(u"first", u"Key", value)) << "a second lookup starts over";
  EXPECT_EQ(value, u"a;b");
  EXPECT_FALSE(reader.getValue(u"First", u"other", value));
  // A name without a UTF-8 form is not listed, even where a lossy header could match.
  EXPECT_FALSE(reader.getValue(u"\xD800", u"", value));
  EXPECT_FALSE(reader.getValue(u"Blank", u"\xDC00", value));
  reader.clear();
  ASSERT_TRUE(reader.getValue(u"Second", u"KEY", value)) << "reopened after clear";
}

}  // namespace
