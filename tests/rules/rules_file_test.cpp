#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "child_process.h"
#include "machine_root.h"
#include "peak_memory.h"
#include "rules/io/encoding_lists.h"
#include "rules/io/encoding_primitives.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules/rules_cipher.h"
#include "rules_io_support.h"

namespace rules {
namespace {

using testing::ConfigurationPtr;
using testing::FileBytes;
using testing::NewConfiguration;
using testing::TraceCapture;
using testing::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

class RulesFileTest : public vntest::MachineRootTest {
 protected:
  std::string PathOf(const std::string& name) const { return (machineRoot() / name).string(); }

  // Saves `stream` as a rules file named `name`.
  std::string Saved(const Bytes& stream, const std::string& name) const {
    MemoryFile writer;
    EXPECT_TRUE(writer.WriteBytes(stream.data(), stream.size()));
    EXPECT_TRUE(writer.SaveFile(PathOf(name)));
    return PathOf(name);
  }
};

uint32_t LengthField(const Bytes& file) {
  return uint32_t{file[0]} | uint32_t{file[1]} << 8 | uint32_t{file[2]} << 16 |
         uint32_t{file[3]} << 24;
}

Bytes WithLengthField(Bytes file, uint32_t length) {
  for (size_t i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(length >> (8 * i));
  return file;
}

TEST_F(RulesFileTest, SavedFileIsTheLengthThenTheEncipheredZlibStream) {
  ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  ASSERT_TRUE(ReadRuleFiles(testing::RuleFilePaths(testing::SampleDefinitions()), *configuration,
                            indicators, ReadPacing{}));
  const Bytes stream = testing::EncodedStream(*configuration, indicators);
  const std::string path = Saved(stream, "hppw.dat");

  const Bytes file = FileBytes(path);
  ASSERT_GT(file.size(), 6u);
  EXPECT_EQ(LengthField(file), stream.size());
  Bytes compressed(file.begin() + 4, file.end());
  ASSERT_TRUE(Decrypt(compressed.data(), compressed.size()));
  EXPECT_EQ(compressed[0], 0x78);
  EXPECT_EQ(compressed[1], 0x9C);  // zlib at its default level
  Bytes inflated(stream.size());
  uLongf inflatedSize = inflated.size();
  ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, compressed.data(), compressed.size()), Z_OK);
  EXPECT_EQ(inflated, stream);

  MemoryFile loaded;
  ASSERT_TRUE(loaded.LoadFile(path));
  EXPECT_EQ(loaded.Length(), stream.size());
  ConfigurationPtr reloaded = NewConfiguration();
  IndicatorsData reloadedIndicators;
  ASSERT_TRUE(ReadRulesStream(loaded, *reloaded, reloadedIndicators));
  EXPECT_EQ(testing::EncodedStream(*reloaded, reloadedIndicators), stream);
}

TEST_F(RulesFileTest, LargeStreamIsSavedAsOneShotCompressionWritesIt) {
  // Text that packs to several hundred kilobytes.
  Bytes stream;
  uint32_t state = 7;
  while (stream.size() < (2u << 20)) {
    state = state * 1103515245 + 12345;
    const std::string word = "rule" + std::to_string(state >> 20) + ";";
    stream.insert(stream.end(), word.begin(), word.end());
  }
  const Bytes file = FileBytes(Saved(stream, "large.dat"));

  Bytes compressed(compressBound(stream.size()));
  uLongf compressedSize = compressed.size();
  ASSERT_EQ(compress2(compressed.data(), &compressedSize, stream.data(), stream.size(),
                      Z_DEFAULT_COMPRESSION),
            Z_OK);
  ASSERT_GT(compressedSize, 400u << 10);
  compressed.resize(compressedSize);
  ASSERT_TRUE(Encrypt(compressed.data(), compressed.size()));
  Bytes expected(4);
  expected.insert(expected.end(), compressed.begin(), compressed.end());
  EXPECT_EQ(file, WithLengthField(expected, static_cast<uint32_t>(stream.size())));
}

struct MalformedFile {
  const char* what;
  Bytes bytes;
  // The first argument of the first error statement, up to its length.
  std::string tracedBy;
};

TEST_F(RulesFileTest, MalformedFilesFailCleanlyWithoutLargeAllocations) {
  ConfigurationPtr fresh = NewConfiguration();
  const Bytes freshStream = testing::EncodedStream(*fresh, IndicatorsData());
  const Bytes valid = FileBytes(Saved(freshStream, "valid.dat"));
  Bytes notZlib = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b', ' ', 'd', 'a', 't', 'a'};
  ASSERT_TRUE(Encrypt(notZlib.data(), notZlib.size()));
  notZlib.insert(notZlib.begin(), {13, 0, 0, 0});
  Bytes unknownVersion = freshStream;
  unknownVersion[0] = 0x02;
  Bytes hugeHashCount(freshStream.begin(), freshStream.begin() + 1 + 23 + 1);
  hugeHashCount.insert(hugeHashCount.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  hugeHashCount.resize(freshStream.size());

  const std::vector<MalformedFile> cases = {
      {"length one more", WithLengthField(valid, LengthField(valid) + 1), "MemoryFile::LoadFile"},
      {"length one less", WithLengthField(valid, LengthField(valid) - 1), "MemoryFile::LoadFile"},
      {"length beyond all data", WithLengthField(valid, 0xFFFFFFFF), "MemoryFile::LoadFile"},
      {"three bytes long", {0x0C, 0x01, 0x00}, "MemoryFile::LoadFile"},
      {"not a zlib stream", notZlib, "MemoryFile::LoadFile"},
      {"a record of an unknown version", FileBytes(Saved(unknownVersion, "version.dat")),
       "Configuration::Read"},
      {"a hash count beyond the bytes left", FileBytes(Saved(hugeHashCount, "hash.dat")),
       "NetLocations::ReadHashLocations"},
  };
  for (const MalformedFile& malformed : cases) {
    SCOPED_TRACE(malformed.what);
    const std::string path = PathOf("malformed.dat");
    WriteFileBytes(path, malformed.bytes);
    TraceCapture traces(machineRoot() / (std::string(malformed.what) + ".log"), 2);
    vntest::AllocationProbe probe;
    ConfigurationPtr configuration = NewConfiguration();
    IndicatorsData indicators;
    MemoryFile file;
    EXPECT_FALSE(file.LoadFile(path) && ReadRulesStream(file, *configuration, indicators));
    EXPECT_LT(probe.Largest(), 1u << 20);
    const std::vector<std::string> traced = traces.FirstArguments();
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced.front().substr(0, malformed.tracedBy.size()), malformed.tracedBy)
        << traced.front();
  }
}

TEST_F(RulesFileTest, FailedSaveLeavesNoFileAndAnEarlierOneUntouched) {
  const std::string path = PathOf("hppw.dat");
  WriteFileBytes(path, {'o', 'l', 'd'});
  // Bytes zlib cannot pack into their own length.
  Bytes noise(4096);
  uint32_t state = 12345;
  for (uint8_t& byte : noise)
    byte = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
  MemoryFile writer;
  ASSERT_TRUE(writer.WriteBytes(noise.data(), noise.size()));
  EXPECT_FALSE(writer.SaveFile(path));
  EXPECT_EQ(FileBytes(path), (Bytes{'o', 'l', 'd'}));

  MemoryFile fresh;
  ConfigurationPtr configuration = NewConfiguration();
  ASSERT_TRUE(WriteRulesStream(*configuration, IndicatorsData(), fresh));
  EXPECT_FALSE(fresh.SaveFile(PathOf("missing-folder/hppw.dat")));
  EXPECT_FALSE(std::filesystem::exists(machineRoot() / "missing-folder"));
}

// A rules stream whose trusted domains take far more memory than their bytes: 256 domains,
// each with 65,535 empty strings in one list (two bytes in the stream, a string object in
// memory).
Bytes CraftedTrustedDomainsStream() {
  ConfigurationPtr defaults = NewConfiguration();
  MemoryFile prefix;
  EXPECT_TRUE(WriteByte(prefix, record_version::kConfiguration) &&
              Write(defaults->Resources, prefix));
  for (const NetLocations* locations :
       {&defaults->SafeListLocations, &defaults->IdentifierLocations,
        &defaults->SearchServiceLocations, &defaults->PopularSiteLocations,
        &defaults->WebHostingLocations, &defaults->SafeListExceptionLocations,
        &defaults->TrustedDomainLocations}) {
    EXPECT_TRUE(Write(*locations, prefix));
  }
  EXPECT_TRUE(WriteVectorClass(prefix, defaults->ProxyPatterns) &&
              Write(defaults->UrlAnalysis, prefix));
  const Bytes whole = testing::EncodedStream(*defaults, IndicatorsData());
  // The empty map's count follows the prefix.
  MemoryFile domains;
  EXPECT_TRUE(WriteU16(domains, 256));
  for (int domain = 0; domain < 256; ++domain) {
    EXPECT_TRUE(WriteWideString(domains, u"domain" + std::u16string(1, u'a' + domain % 26) +
                                             std::u16string(1, u'a' + domain / 26)) &&
                WriteByte(domains, record_version::kOther) && WriteFlag(domains, false) &&
                WriteWideString(domains, u"") && WriteU16(domains, 0xFFFF));
    const Bytes emptyStrings(2 * 0xFFFF, 0);
    EXPECT_TRUE(domains.WriteBytes(emptyStrings.data(), emptyStrings.size()));
    const Bytes otherListsAndRanges(8, 0);
    EXPECT_TRUE(domains.WriteBytes(otherListsAndRanges.data(), otherListsAndRanges.size()));
  }
  Bytes stream = prefix.Buffer();
  stream.insert(stream.end(), domains.Buffer().begin(), domains.Buffer().end());
  stream.insert(stream.end(), whole.begin() + prefix.Buffer().size() + 2, whole.end());
  return stream;
}

TEST_F(RulesFileTest, RecordsBeyondTheMemoryBudgetFailTheLoadWithinIt) {
  const std::string path = Saved(CraftedTrustedDomainsStream(), "crafted.dat");
  EXPECT_LT(FileBytes(path).size(), 64u << 10);

  TraceCapture traces(machineRoot() / "trace.log", 2);
  ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  MemoryFile file;
  ASSERT_TRUE(vntest::ResetPeakMemory());
  ASSERT_TRUE(file.LoadFile(path));
  EXPECT_FALSE(ReadRulesStream(file, *configuration, indicators));
  if (vntest::kPeakMemoryIsMeaningful) {
    EXPECT_LT(vntest::PeakMemoryBytes(), uint64_t{128} << 20);
  }
  EXPECT_TRUE(traces.HasStatementNamed(
      "MemoryFile::Read: the records outgrow the stream's memory budget"));
  EXPECT_TRUE(traces.HasStatementNamed("ReadMapClass"));
}

// A save killed while it writes (here: stopped by a file size limit) leaves the earlier
// file whole and no temporary file beside it.
TEST_F(RulesFileTest, InterruptedSaveLeavesTheEarlierFile) {
  const Bytes earlier = FileBytes(Saved(Bytes(100, 'e'), "hppw.dat"));
  vntest::ChildProcess child([&](vntest::ChildChannel&) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    Bytes noiseAfterText(1 << 20);
    uint32_t state = 7;
    for (size_t i = 0; i < noiseAfterText.size(); ++i)
      noiseAfterText[i] = i < 4096 ? 'a' : static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
    MemoryFile writer;
    // Text first so that the whole compresses into less than its length.
    Bytes stream(4u << 20, 't');
    stream.insert(stream.end(), noiseAfterText.begin(), noiseAfterText.end());
    writer.WriteBytes(stream.data(), stream.size());
    return writer.SaveFile(PathOf("hppw.dat")) ? 1 : 0;
  });
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(FileBytes(PathOf("hppw.dat")), earlier);
  for (const auto& entry : std::filesystem::directory_iterator(machineRoot())) {
    EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
  }
}

}  // namespace
}  // namespace rules
