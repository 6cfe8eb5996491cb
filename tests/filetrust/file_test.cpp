// File names, the cached SHA-1 of a file, and whole-file reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filetrust/errors.h"
#include "filetrust/file.h"
#include "machine_root.h"
#include "test_files.h"

namespace {

using filetrust_test::writeTestFile;

TEST(FileName, BaseNameIsAfterTheLastBackslashElseTheLastSlash) {
  const struct {
    std::u16string name;
    std::u16string baseName;
  } cases[] = {
      {u"config.xml", u"config.xml"},
      {u"/tmp/dl/config.xml", u"config.xml"},
      {u"C:\\temp\\config.xml", u"config.xml"},
      {u"/tmp/a\\config.xml", u"config.xml"},
      {u"C:\\temp/config.xml", u"temp/config.xml"},
      {u"/tmp/", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(gfs::CFile(c.name).getBaseName(), c.baseName);
}

TEST(FileName, MultiByteNameIsUtf8) {
  EXPECT_EQ(gfs::CFile(u"/tmp/caf\u00e9").getMultiByteName(), "/tmp/caf\xC3\xA9");
  try {
    gfs::CFile(u"/tmp/\xD800").getMultiByteName();
    ADD_FAILURE() << "a lone surrogate has no multibyte form";
  } catch (const gfs::gfsruntime_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CFile::getMultiByteName(): could not convert m_strName to multibyte.");
  }
}

class FileOnDisk : public vntest::MachineRootTest {};

TEST_F(FileOnDisk, Sha1IsComputedOnceUntilTheNameChanges) {
  const std::u16string first = writeTestFile(machineRoot(), "first", "one");
  const std::u16string second = writeTestFile(machineRoot(), "second", "two");
  gfs::CFile file(first);
  file.calcSha1();
  const gfs::CSha1 firstSha = file.getSha1();
  writeTestFile(machineRoot(), "first", "changed");
  file.calcSha1();
  EXPECT_EQ(file.getSha1(), firstSha) << "kept, not read again";

  EXPECT_FALSE(file.setName(first));
  EXPECT_TRUE(file.getSha1().isSet());
  EXPECT_TRUE(file.setName(second));
  EXPECT_FALSE(file.getSha1().isSet());
  file.calcSha1();
  EXPECT_NE(file.getSha1(), firstSha);

  file.clear();
  EXPECT_EQ(file.getName(), u"");
  EXPECT_FALSE(file.getSha1().isSet());
}

TEST_F(FileOnDisk, MemFileLoadsTheWholeFile) {
  std::vector<uint8_t> buffer = {1, 2, 3};
  gfs::CMemFile::load(writeTestFile(machineRoot(), "empty", ""), buffer);
  EXPECT_TRUE(buffer.empty());
  const std::string bytes(70000, '\x5A');
  gfs::CMemFile::load(writeTestFile(machineRoot(), "data", bytes), buffer);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);
}

TEST_F(FileOnDisk, MemFileFailuresLeaveAnEmptyBuffer) {
  const std::u16string missing = (machineRoot() / "missing").u16string();
  const std::u16string folder = machineRoot().u16string();
  const struct {
    std::u16string name;
    std::u16string message;
  } cases[] = {
      {missing, u"CMemFile::load(): stat(" + missing + u") error: -1"},
      {folder, u"CMemFile::load(): " + folder + u" is not a regular file"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer = {1, 2, 3};
    try {
      gfs::CMemFile::load(c.name, buffer);
      ADD_FAILURE() << "nothing to load";
    } catch (const gfs::file_io_error& e) {
      EXPECT_EQ(e.wideWhat(), c.message);
    }
    EXPECT_TRUE(buffer.empty());
  }
}

}  // namespace
