// Rules packages: cabinets built and extracted for the package code, the rule-file bundle
// with its bounds, and loading compiled files and packages into the records.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "crafted_cabinet.h"
#include "machine_root.h"
#include "peak_memory.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules/packages/cabinet_builder.h"
#include "rules/packages/cabinet_extractor.h"
#include "rules/packages/package_loader.h"
#include "rules/packages/rule_bundle.h"
#include "rules/rules_cipher.h"
#include "rules_io_support.h"
#include "winplat/machine.h"
#include "winplat/text.h"

namespace rules {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::EncodedStream;
using testing::FileBytes;
using testing::NewConfiguration;
using testing::RuleFilePaths;
using testing::SampleDefinitions;
using testing::TraceCapture;
using ::testing::UnorderedElementsAre;
using testing::WriteFileBytes;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Every regular file below root, relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// The rules stream that compiling the rule files of `folder` gives.
std::vector<uint8_t> CompiledStream(const fs::path& folder) {
  testing::ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  EXPECT_TRUE(ReadRuleFiles(RuleFilePaths(folder), *configuration, indicators, {}));
  return EncodedStream(*configuration, indicators);
}

// A bundle file as the writer stores it: `plain` compressed and enciphered.
std::vector<uint8_t> PackedBundle(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> packed(compressBound(plain.size()));
  uLongf size = packed.size();
  EXPECT_EQ(compress2(packed.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  packed.resize(size);
  EXPECT_TRUE(Encrypt(packed.data(), packed.size()));
  return packed;
}

// The plain form of a bundle, built item by item.
struct PlainBundle {
  explicit PlainBundle(uint32_t count) { PutU32(count); }
  PlainBundle& File(const std::string& name, const std::string& data) {
    Item(name);
    Item(data);
    return *this;
  }
  void Item(const std::string& text) {
    PutU32(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void PutU32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  std::vector<uint8_t> bytes;
};

// The records a load fills, starting empty.
struct Records {
  Records() { configuration.Assign(NewConfiguration().get()); }
  std::vector<uint8_t> Stream() const { return EncodedStream(*configuration.Get(), indicators); }

  CRefPtr<Configuration> configuration;
  IndicatorsData indicators;
};

class PackagesTest : public vntest::MachineRootTest {
 protected:
  fs::path Path(const std::string& relative) const { return machineRoot() / relative; }

  // A copy of the sample definitions whose PopularSites.xml names only `site`.
  fs::path DefinitionsWithPopularSite(const std::string& folderName, const std::string& site) {
    const fs::path folder = Path(folderName);
    fs::create_directories(folder);
    fs::copy(SampleDefinitions(), folder, fs::copy_options::recursive);
    WriteFileBytes(folder / "PopularSites.xml",
                   Bytes("<PopularSites>\r\n<Domain>" + site + "</Domain>\r\n</PopularSites>\r\n"));
    return folder;
  }

  // Writes the bundle (packed2.dat) and the compiled rules file (packed3.dat) of the rule
  // files of `folder` into `staging`.
  void StageRulesOf(const fs::path& folder, const fs::path& staging) {
    fs::create_directories(staging);
    ASSERT_TRUE(WriteBundle(RuleFilePaths(folder), (staging / "packed2.dat").string()));
    testing::ConfigurationPtr configuration = NewConfiguration();
    IndicatorsData indicators;
    ASSERT_TRUE(ReadRuleFiles(RuleFilePaths(folder), *configuration, indicators, {}));
    MemoryFile compiled;
    ASSERT_TRUE(WriteRulesStream(*configuration, indicators, compiled));
    ASSERT_TRUE(compiled.SaveFile((staging / "packed3.dat").string()));
  }

  // Builds the package `name` in "packages" from the named files of `staging`.
  std::u16string BuildPackage(const std::string& name, const fs::path& staging,
                              const std::vector<std::string>& files) {
    fs::create_directories(Path("packages"));
    EXPECT_TRUE(BuildCabinet(Path("packages").string(), name, staging.string(), files));
    return winplat::Utf8ToWide(Path("packages/" + name).string());
  }
};

TEST_F(PackagesTest, PackageReplacesTheRecordsWithThoseOfItsFolderPreferringTheBundle) {
  const std::vector<uint8_t> samples = CompiledStream(SampleDefinitions());
  const std::vector<uint8_t> other =
      CompiledStream(DefinitionsWithPopularSite("other", "other.example"));
  ASSERT_NE(other, samples);
  StageRulesOf(SampleDefinitions(), Path("samples"));
  StageRulesOf(Path("other"), Path("other-staged"));
  fs::create_directories(Path("mixed"));
  fs::copy_file(Path("samples/packed2.dat"), Path("mixed/packed2.dat"));
  fs::copy_file(Path("other-staged/packed3.dat"), Path("mixed/packed3.dat"));
  const std::u16string packages[] = {
      BuildPackage("bundle.zip", Path("samples"), {"packed2.dat"}),
      BuildPackage("COMPILED.ZIP", Path("samples"), {"packed3.dat"}),
      BuildPackage("both.zip", Path("mixed"), {"packed3.dat", "packed2.dat"}),
  };
  const std::u16string otherCompiled =
      winplat::Utf8ToWide(Path("other-staged/packed3.dat").string());
  for (const std::u16string& package : packages) {
    Records records;
    ASSERT_TRUE(LoadConfigFile(records.configuration, otherCompiled, records.indicators, {}));
    ASSERT_EQ(records.Stream(), other);
    EXPECT_TRUE(LoadConfigFile(records.configuration, package, records.indicators, {}))
        << winplat::WideToUtf8(package);
    EXPECT_EQ(records.Stream(), samples) << winplat::WideToUtf8(package);
  }
}

TEST_F(PackagesTest, FailedLoadsLeaveTheRecordsAsTheyWere) {
  StageRulesOf(SampleDefinitions(), Path("samples"));
  const std::u16string good = BuildPackage("good.zip", Path("samples"), {"packed2.dat"});
  fs::create_directories(Path("bad"));
  WriteFileBytes(Path("bad/Extra.xml"), Bytes("<Extra>\r\n</Extra>\r\n"));
  ASSERT_TRUE(WriteBundle({Path("bad/Extra.xml").string()}, Path("bad/packed2.dat").string()));
  WriteFileBytes(Path("bad/other.txt"), Bytes("not rules"));
  WriteFileBytes(Path("packages/text.zip"), Bytes("This is no cabinet."));
  const struct {
    const char* label;
    std::u16string path;
  } cases[] = {
      {"missing file", winplat::Utf8ToWide(Path("packages/missing.zip").string())},
      {"no cabinet", winplat::Utf8ToWide(Path("packages/text.zip").string())},
      {"no rules in the package", BuildPackage("other.zip", Path("bad"), {"other.txt"})},
      {"unknown rule file", BuildPackage("extra.zip", Path("bad"), {"packed2.dat"})},
      {"compiled file that is no rules file", winplat::Utf8ToWide(Path("bad/other.txt").string())},
  };
  for (const auto& c : cases) {
    Records records;
    ASSERT_TRUE(LoadConfigFile(records.configuration, good, records.indicators, {}));
    const std::vector<uint8_t> before = records.Stream();
    EXPECT_FALSE(LoadConfigFile(records.configuration, c.path, records.indicators, {})) << c.label;
    EXPECT_EQ(records.Stream(), before) << c.label;
  }
  // Every package was extracted into a private folder that is gone again.
  EXPECT_TRUE(fs::is_empty(winplat::MachinePath(winplat::kTempFolder)));
}

TEST_F(PackagesTest, UnsafeEntriesAreWrittenNowhere) {
  StageRulesOf(SampleDefinitions(), Path("samples"));
  const std::vector<uint8_t> bundle = FileBytes(Path("samples/packed2.dat"));
  fs::remove_all(Path("samples"));
  const fs::path package = Path("hostile.zip");
  vntest::CraftCabinet(package, {{"..\\evil", Bytes("evil")},
                                 {"/abs", Bytes("abs")},
                                 {"C:\\x", Bytes("x")},
                                 {"packed2.dat", bundle}});

  Records records;
  EXPECT_TRUE(LoadConfigFile(records.configuration, winplat::Utf8ToWide(package.string()),
                             records.indicators, {}));
  EXPECT_EQ(records.Stream(), CompiledStream(SampleDefinitions()));
  std::set<std::string> written = FilesBelow(machineRoot());
  written.erase("runtime/kernel-objects");  // the machine's shared objects and open files
  EXPECT_THAT(written, ElementsAre("hostile.zip"));
  EXPECT_NE(FileBytes("/abs"), Bytes("abs"));
}

// Packages that unpack to more than the bounds allow: one file past the bound of an entry,
// and files each within it that together pass the bound of a cabinet. Each load fails
// before the excess is unpacked, within its memory bound, and leaves nothing behind.
TEST_F(PackagesTest, PackageBombsFailWithinTheirBounds) {
  const std::vector<uint8_t> overEntry(kMaxCabinetEntryBytes + 1, 0);
  const std::vector<uint8_t> thirdOfTotal(kMaxCabinetBytes / 3 + 1, 0);
  vntest::CraftCabinet(Path("entry-bomb.zip"), {{"packed2.dat", overEntry}});
  vntest::CraftCabinet(Path("total-bomb.zip"), {{"packed1.dat", thirdOfTotal},
                                                {"packed3.dat", thirdOfTotal},
                                                {"packed2.dat", thirdOfTotal}});
  for (const char* package : {"entry-bomb.zip", "total-bomb.zip"}) {
    TraceCapture traces(Path(std::string(package) + ".log"), 2);
    Records records;
    ASSERT_TRUE(vntest::ResetPeakMemory());
    EXPECT_FALSE(LoadConfigFile(records.configuration, winplat::Utf8ToWide(Path(package).string()),
                                records.indicators, {}))
        << package;
    if (vntest::kPeakMemoryIsMeaningful) {
      EXPECT_LT(vntest::PeakMemoryBytes(), uint64_t{128} << 20) << package;
    }
    EXPECT_TRUE(traces.HasStatementNamed("CabExtract: entry too large") ||
                traces.HasStatementNamed("CabExtract: cabinet unpacks too much"))
        << package;
    EXPECT_TRUE(fs::is_empty(winplat::MachinePath(winplat::kTempFolder))) << package;
    // Extracted alone, what was written before the bound was met is removed again.
    EXPECT_FALSE(CabExtract(Path("out").string() + "/", Path(package).string())) << package;
    EXPECT_TRUE(fs::is_empty(Path("out"))) << package;
  }
}

TEST(CabinetEntryNames, OnlyNamesBelowTheFolderAreSafe) {
  for (const char* name : {"packed2.dat", "sub/inner.txt", "sub\\inner.txt", "..dots", "a..b/c"}) {
    EXPECT_TRUE(IsSafeEntryName(name)) << name;
  }
  for (const char* name : {"", "..", "..\\evil", "../evil", "sub/../../up", "sub\\..", "/abs",
                           "\\abs", "\\\\server\\share", "C:\\x", "c:relative"}) {
    EXPECT_FALSE(IsSafeEntryName(name)) << name;
  }
}

TEST_F(PackagesTest, ExtractionRestoresContentTimeAndReadOnlyMark) {
  fs::create_directories(Path("source"));
  WriteFileBytes(Path("source/plain.txt"), Bytes(std::string(100000, 'r')));
  WriteFileBytes(Path("source/locked.txt"), Bytes("locked"));
  struct tm local {};
  local.tm_year = 2021 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 8;
  local.tm_isdst = -1;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("source/plain.txt").c_str(), times, 0), 0);
  fs::permissions(Path("source/locked.txt"), fs::perms::owner_read | fs::perms::group_read);
  ASSERT_TRUE(BuildCabinet(machineRoot().string(), "two.cab", Path("source").string(),
                           {"plain.txt", "locked.txt"}));

  ASSERT_TRUE(CabExtract(Path("out").string() + "/", Path("two.cab").string()));
  EXPECT_THAT(FilesBelow(Path("out")), UnorderedElementsAre("plain.txt", "locked.txt"));
  EXPECT_EQ(FileBytes(Path("out/plain.txt")), FileBytes(Path("source/plain.txt")));
  struct stat extracted {};
  ASSERT_EQ(stat(Path("out/plain.txt").c_str(), &extracted), 0);
  EXPECT_EQ(extracted.st_mtim.tv_sec, times[1].tv_sec);
  ASSERT_EQ(stat(Path("out/locked.txt").c_str(), &extracted), 0);
  EXPECT_EQ(extracted.st_mode & 0222, 0u);
  EXPECT_EQ(FileBytes(Path("out/locked.txt")), Bytes("locked"));

  WriteFileBytes(Path("text.cab"), Bytes("MSCF but nothing more"));
  for (const std::string& cabinet :
       {std::string(), Path("missing.cab").string(), Path("text.cab").string()}) {
    EXPECT_FALSE(CabExtract(Path("out").string() + "/", cabinet)) << cabinet;
  }
}

TEST_F(PackagesTest, BundleHoldsEachFileUnderItsPathAndReadsBack) {
  const std::vector<std::string> paths = RuleFilePaths(SampleDefinitions());
  const std::string bundle = Path("packed2.dat").string();
  ASSERT_TRUE(WriteBundle(paths, bundle));

  std::vector<uint8_t> packed = FileBytes(bundle);
  ASSERT_TRUE(Decrypt(packed.data(), packed.size()));
  std::vector<uint8_t> plain;
  ASSERT_TRUE(InflateBundle(packed.data(), packed.size(), plain));
  const uint32_t firstLength = static_cast<uint32_t>(paths[0].size());
  ASSERT_GE(plain.size(), 8 + paths[0].size());
  EXPECT_THAT(std::vector<uint8_t>(plain.begin(), plain.begin() + 8),
              ElementsAre(10, 0, 0, 0, firstLength & 0xFF, firstLength >> 8, 0, 0));
  EXPECT_EQ(std::string(plain.begin() + 8, plain.begin() + 8 + firstLength), paths[0]);

  std::vector<BundleFile> files;
  ASSERT_TRUE(ReadBundleFile(bundle, files));
  ASSERT_EQ(files.size(), paths.size());
  size_t plainSize = 4;
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(files[i].name, paths[i]);
    EXPECT_EQ(Bytes(files[i].data), FileBytes(paths[i])) << paths[i];
    plainSize += paths[i].size() + files[i].data.size() + 8;
  }
  EXPECT_EQ(plain.size(), plainSize);
}

TEST_F(PackagesTest, BundleWithAnUnreadableFileIsNotWritten) {
  const std::string bundle = Path("packed2.dat").string();
  WriteFileBytes(bundle, Bytes("an earlier bundle"));
  std::vector<std::string> paths = RuleFilePaths(SampleDefinitions());
  paths[4] = Path("gone/SafeList.xml").string();
  EXPECT_FALSE(WriteBundle(paths, bundle));
  EXPECT_FALSE(fs::exists(bundle));
}

TEST(BundleSplit, EveryLengthIsCheckedAndEmptyFilesAreDropped) {
  const std::vector<uint8_t> bundle = PlainBundle(4)
                                          .File("a.xml", "A")
                                          .File("", "lost")
                                          .File("empty.xml", "")
                                          .File("b.xml", "B")
                                          .bytes;
  std::vector<BundleFile> files;
  ASSERT_TRUE(SplitBundle(bundle.data(), bundle.size(), files));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "a.xml");
  EXPECT_EQ(files[0].data, "A");
  EXPECT_EQ(files[1].name, "b.xml");
  EXPECT_EQ(files[1].data, "B");

  std::vector<uint8_t> overrun = PlainBundle(1).File("a.xml", "ABCD").bytes;
  overrun.pop_back();
  const std::vector<uint8_t> failing[] = {
      {},
      {1, 0, 0},
      overrun,
      PlainBundle(2).File("a.xml", "A").bytes,
      PlainBundle(0xFFFFFFFF).bytes,
  };
  for (const std::vector<uint8_t>& bytes : failing) {
    std::vector<BundleFile> kept = files;
    EXPECT_FALSE(SplitBundle(bytes.data(), bytes.size(), kept)) << bytes.size();
    EXPECT_EQ(kept.size(), 2u);
  }
}

TEST_F(PackagesTest, HugeFileCountFailsWithoutALargeAllocation) {
  fs::create_directories(Path("extracted"));
  const fs::path path = Path("extracted/packed2.dat");
  WriteFileBytes(path, PackedBundle(PlainBundle(0xFFFFFFFF).bytes));
  testing::ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  vntest::AllocationProbe probe;
  EXPECT_FALSE(Unpack(path.string(), *configuration, indicators, {}));
  EXPECT_LT(probe.Largest(), size_t{1} << 20);
}

TEST_F(PackagesTest, BundleInflatesUnderItsBoundAlone) {
  const std::vector<uint8_t> plain(3u << 20, 0);  // far more than 20 times its packed size
  std::vector<uint8_t> packed = PackedBundle(plain);
  ASSERT_LT(packed.size() * 20, plain.size());
  ASSERT_TRUE(Decrypt(packed.data(), packed.size()));
  std::vector<uint8_t> inflated;
  EXPECT_TRUE(InflateBundle(packed.data(), packed.size(), inflated));
  EXPECT_EQ(inflated, plain);
  EXPECT_TRUE(InflateBundle(packed.data(), packed.size(), inflated, plain.size()));
  EXPECT_FALSE(InflateBundle(packed.data(), packed.size(), inflated, plain.size() - 1));
  EXPECT_FALSE(InflateBundle(packed.data(), packed.size() - 1, inflated));
}

TEST_F(PackagesTest, UnpackTellsTheKindByTheFileNameAlone) {
  StageRulesOf(SampleDefinitions(), Path("u3.x"));
  testing::ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  EXPECT_TRUE(Unpack(Path("u3.x/packed2.dat").string(), *configuration, indicators, {}));
  EXPECT_EQ(EncodedStream(*configuration, indicators), CompiledStream(SampleDefinitions()));
}

}  // namespace
}  // namespace rules
