// The zip kit under the definitions archive: which stored names may be written, and
// readers of damaged archives, which must fail cleanly and never write outside their
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "defsupdate/zip/entry_path.h"
#include "defsupdate/zip/safe_folder.h"
#include "defsupdate/zip/zip_reader.h"
#include "machine_root.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;

// Both slash kinds separate components, empty and "." components are dropped, and a trailing slash
// marks a folder. Absolute names are refused, not made relative, and a ".." component is refused
// even where the path would resolve inside the folder, as in "sub/../a.xml". "..a.xml" passes
// because its component only begins with dots.
TEST(EntryPath, RefusesEveryNameThatCouldLeaveTheFolder) {
  struct Case {
    std::string name;
    std::vector<std::string> components;  // empty: refused
    bool isFolder;
  };
  // The last name is built with an explicit length of 3; as a plain literal it would end at the
  // NUL and test just "a".
  const Case kCases[] = {
      {"a.xml", {"a.xml"}, false},
      {"sub/a.xml", {"sub", "a.xml"}, false},
      {"sub\\deeper\\a.xml", {"sub", "deeper", "a.xml"}, false},
      {"./sub//a.xml", {"sub", "a.xml"}, false},
      {"sub/", {"sub"}, true},
      {"..a.xml", {"..a.xml"}, false},
      {"", {}, false},
      {"/", {}, false},
      {"./", {}, false},
      {"/etc/passwd", {}, false},
      {"\\root.xml", {}, false},
      {"\\\\server\\share\\a.xml", {}, false},
      {"C:\\a.xml", {}, false},
      {"C:a.xml", {}, false},
      {"a.xml:stream", {}, false},
      {"..", {}, false},
      {"../a.xml", {}, false},
      {"sub/../a.xml", {}, false},
      {"sub\\..\\..\\a.xml", {}, false},
      {"a\x01.xml", {}, false},
      {std::string("a\0b", 3), {}, false},
  };
  for (const Case& c : kCases) {
    const auto path = zipkit::SafeEntryPath(c.name);
    if (c.components.empty()) {
      EXPECT_FALSE(path) << c.name;
      continue;
    }
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(path->components, c.components) << c.name;
    EXPECT_EQ(path->isFolder, c.isFolder) << c.name;
  }
}

// The budget is 1032 times the archive size: 1000 bytes allow 1032000. For 2^40 bytes the product
// is far above 2^30, so the cap applies.
TEST(UnpackBudget, GrowsWithTheArchiveUpToOneGibibyte) {
  EXPECT_EQ(zipkit::ZipReader::UnpackBudget(1000), 1032000u);
  EXPECT_EQ(zipkit::ZipReader::UnpackBudget(uint64_t{1} << 40), uint64_t{1} << 30);
}

class DamagedArchiveTest : public vntest::MachineRootTest {};

TEST_F(DamagedArchiveTest, ReadersOfDamagedArchivesFailCleanlyInsideTheirFolder) {
  const fs::path root = machineRoot() / "case";
  fs::create_directory(root);
  const fs::path original = root / "original.zip";
  // One entry each for deflate, stored and bzip2, with one of them in a subfolder, so the damage
  // can reach different decoders and the creation of folders.
  vntest::WriteZip(original, {{"Identifiers.xml", std::string(3000, 'i')},
                              {"sub/Rules.xml", "<rules>text</rules>", 0},
                              {"data.vns", std::string(2000, 'v'), 12}});
  std::ifstream in(original, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A fixed seed repeats the same damage in each run, so the round number in a failure message is
  // enough to reproduce it.
  std::mt19937 random(19);
  const fs::path damaged = root / "damaged.zip";
  const fs::path folder = root / "out";
  for (int round = 0; round < 300; ++round) {
    std::string mutated = bytes;
    // One to eight bytes are overwritten in place, so the archive keeps its size. A drawn byte may
    // equal the old one.
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) {
      mutated[random() % mutated.size()] = static_cast<char>(random());
    }
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << mutated;
    // A new output folder per round makes `written` count this round alone.
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::string error;
    const auto reader = zipkit::ZipReader::Open(damaged.string(), &error);
    // Refusing to open a damaged archive is a valid outcome, and so is a failed extraction below;
    // the test judges only what ends up on disk.
    if (!reader) continue;
    auto target = zipkit::SafeFolder::Open(folder.string());
    ASSERT_TRUE(target);
    uint64_t written = 0;
    for (uint16_t index = 0; index < reader->EntryCount(); ++index) {
      std::string detail;
      reader->Extract(index, *target, &detail);
    }
    // Walks the parent of the output folder, because a name that escaped by one level would land
    // beside "out". The first component decides: out/sub/Rules.xml belongs to "out".
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path relative = entry.path().lexically_relative(root);
      const std::string top = relative.begin()->string();
      EXPECT_TRUE(top == "out" || top == "original.zip" || top == "damaged.zip")
          << "round " << round << " wrote " << relative;
      if (entry.is_regular_file() && top == "out") written += entry.file_size();
    }
    EXPECT_LE(written, zipkit::ZipReader::UnpackBudget(mutated.size()));
  }
}

}  // namespace
