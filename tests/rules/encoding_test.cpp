/*
 * Pins down the binary encoding of a Configuration and its records, in both directions. Writers
 * put their bytes into a MemoryFile, whose buffer is compared with bytes spelled out by hand or
 * handed to a second MemoryFile for reading. The tests cover the exact layout, the limits at which
 * writers refuse, what a second read into the same object replaces or appends, and streams of an
 * older version. The trace tests also check which functions report a failure: the names run from
 * the innermost reader or writer out to the Configuration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_probe.h"
#include "machine_root.h"
#include "rules/io/encoding_lists.h"
#include "rules/io/encoding_primitives.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules_io_support.h"

namespace rules {
namespace {

using testing::ConfigurationPtr;
using testing::EncodedStream;
using testing::NewConfiguration;
using testing::TraceCapture;
using Bytes = std::vector<uint8_t>;

void Append(Bytes& bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

Bytes Repeat(const Bytes& bytes, size_t times) {
  Bytes repeated;
  for (size_t i = 0; i < times; ++i) Append(repeated, bytes);
  return repeated;
}

// Takes the stream by value and moves it in, so a caller can keep its own copy and read the same
// bytes again.
MemoryFile ReaderOver(Bytes stream) {
  MemoryFile file;
  EXPECT_TRUE(file.StartReading(std::move(stream)));
  return file;
}

// A reader over the stream `encode` writes.
template <class Encode>
MemoryFile ReaderOfWritten(Encode encode) {
  MemoryFile writer;
  EXPECT_TRUE(encode(writer));
  return ReaderOver(writer.Buffer());
}

// Strings carry a 16-bit length in bytes, not characters: "abc" is written as 6 and then three
// 2-byte units, while the narrow "*" has length 1. A code keeps only its low byte, so 0x1234
// becomes 0x34 and -1 becomes 0xFF.
TEST(EncodingTest, PrimitivesAreLittleEndianWithoutPadding) {
  MemoryFile file;
  ASSERT_TRUE(WriteWideString(file, u""));
  ASSERT_TRUE(WriteWideString(file, u"abc"));
  ASSERT_TRUE(WriteFlag(file, true));
  ASSERT_TRUE(WriteCode(file, 0x1234));
  ASSERT_TRUE(WriteCode(file, -1));
  ASSERT_TRUE(WriteInt32(file, -2));
  ASSERT_TRUE(WriteFloat(file, 2.0f));
  ASSERT_TRUE(WriteNarrowString(file, "*"));
  EXPECT_EQ(file.Buffer(),
            (Bytes{0x00, 0x00, 0x06, 0x00, 'a',  0,    'b',  0,    'c',  0,    0x01, 0x34,
                   0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 0x01, 0x00, '*'}));

  MemoryFile reader = ReaderOver({0x07, 0x9C});
  bool flag = false;
  int32_t code = 0;
  EXPECT_TRUE(ReadFlag(reader, flag));
  EXPECT_TRUE(flag);  // any byte but 0 reads as true
  EXPECT_TRUE(ReadCode(reader, code));
  // A code is read back without sign: 0x9C gives 156, not -100. A negative code therefore does not
  // survive a round trip.
  EXPECT_EQ(code, 0x9C);
  EXPECT_FALSE(ReadCode(reader, code));  // nothing left
}

// The encoding of a fresh Configuration with an empty IndicatorsData, field by field:
// 1 + 23 (Resources) + 7 x 28 (NetLocations) + 2 + 11 (URL analysis) + 2 + 7 x 2 + 1 +
// 3 x 5 (tag searches) + 3 (IndicatorsData) = 268 bytes.
TEST(EncodingTest, FreshConfigurationEncodesToTheGoldenBytes) {
  // An empty string and an empty list are the same two zero bytes, a length and a count. They have
  // separate names so that the layout below can be read field by field.
  const Bytes emptyString = {0x00, 0x00};
  const Bytes zero32 = {0x00, 0x00, 0x00, 0x00};
  const Bytes emptyList = {0x00, 0x00};

  // 1 version byte + 2 x 2 + 2 x 4 + 3 x 2 + 2 x 2 = 23 bytes.
  Bytes resources = {0x01};
  Append(resources, Repeat(emptyString, 2));
  Append(resources, Repeat(zero32, 2));
  Append(resources, Repeat(emptyString, 3));
  Append(resources, Repeat(emptyList, 2));

  // 1 version byte + 5 x 4 + 2 for the groups + 5 for the labels = 28 bytes. The label list is not
  // empty even here: it has a count of 1, a length of 1 and the "*" that a new index starts with.
  Bytes netLocations = {0x02};
  Append(netLocations, Repeat(zero32, 5));
  Append(netLocations, emptyList);
  Append(netLocations, {0x01, 0x00, 0x01, 0x00, '*'});

  Bytes golden = {0x03};
  Append(golden, resources);
  Append(golden, Repeat(netLocations, 7));
  Append(golden, emptyList);
  Append(golden, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00});
  Append(golden, emptyList);
  Append(golden, Repeat(emptyString, 7));
  Append(golden, {0x00});
  Append(golden, Repeat({0x01, 0x00, 0x00, 0x00, 0x00}, 3));
  Append(golden, {0x01, 0x00, 0x00});
  // Checks the hand-built bytes first, so a slip in them shows up here and not as a difference in
  // the encoder.
  ASSERT_EQ(golden.size(), 268u);

  ConfigurationPtr configuration = NewConfiguration();
  EXPECT_EQ(EncodedStream(*configuration, IndicatorsData()), golden);
}

TEST(EncodingTest, WritersRefuseWhatTheFormatCannotState) {
  MemoryFile file;
  // The longest string allowed must still pass; the next line goes one unit over.
  EXPECT_TRUE(WriteWideString(file, std::u16string(kMaxEncodedStringUnits, u'x')));
  EXPECT_FALSE(WriteWideString(file, std::u16string(kMaxEncodedStringUnits + 1, u'x')));
  EXPECT_FALSE(WriteNarrowString(file, std::string(kMaxEncodedCount + 1, 'x')));
  // The elements are empty strings, so only their number can be the reason for the refusal.
  EXPECT_FALSE(WriteWideStringList(file, std::vector<std::u16string>(kMaxEncodedCount + 1)));
  EXPECT_FALSE(WriteVectorClass(file, std::vector<IPRange>(kMaxEncodedCount + 1)));

  // Two hashes against one weight: the writer refuses lists that do not pair up.
  CURLAnalysisData unequal;
  unequal.Hashes = {1, 2};
  unequal.Weights = {1};
  EXPECT_FALSE(Write(unequal, file));
}

// A Configuration with one of everything the encoding carries.
void FillConfiguration(Configuration& c) {
  c.Resources.Server = u"ratings.example";
  c.Resources.QTAEBrands = {u"Alpha"};
  LocationEntry entry;
  // The wildcard name ends up in the pattern table, while "bank.example" below becomes a plain
  // hashed domain, so both kinds of index have content. The entry is reused, so both names carry
  // the group "Bank".
  entry.Name = u"a*.example.com";
  entry.Group = u"Bank";
  ASSERT_TRUE(c.SafeListLocations.AddLocation(entry));
  entry.Name = u"bank.example";
  ASSERT_TRUE(c.SafeListLocations.AddLocation(entry));
  // Finalize builds the pattern table from the names added so far, so it has to follow the
  // AddLocation calls.
  ASSERT_TRUE(c.SafeListLocations.Finalize(-1));
  c.ProxyPatterns.push_back(ProxyPattern{u"http://r.example/", u"url", true, false});
  // The weight is kept as a byte: 0.125 is expected back as 12 in the reading test.
  c.UrlAnalysis.AddWeight(u"login", 0.125f);
  c.UrlAnalysis.Finalize(-1);
  c.UrlAnalysis.Words = {u"secure"};
  TrustedDomainInfo info;
  info.NT = true;
  info.CN = u"Bank & Co";
  info.TT = {u"Bank"};
  info.IPRanges = {IPRange{0xC0000200, 0xC00002FF}};
  c.TrustedDomains[u"bank.example"] = info;
  // Reads TrustedDomains, so it must run after the domain has been stored in the map.
  ASSERT_TRUE(c.InitFastTagsSearching());
  c.ExtraTexts[3] = u"extra";
  c.ExtraFlag = true;
}

TEST(EncodingTest, ReadingReplacesOrAppendsAsEachFieldDemands) {
  ConfigurationPtr source = NewConfiguration();
  FillConfiguration(*source);
  const Bytes stream = EncodedStream(*source, IndicatorsData());

  ConfigurationPtr target = NewConfiguration();
  // Reading the same stream twice into one target tells the two behaviours apart: a replaced field
  // still holds one item after the second pass, an appended one holds two. Within TTSearch both
  // occur, as its domain names are replaced and its tags appended.
  for (int pass = 0; pass < 2; ++pass) {
    MemoryFile reader = ReaderOver(stream);
    IndicatorsData indicators;
    ASSERT_TRUE(ReadRulesStream(reader, *target, indicators));
  }
  const Configuration& c = *target;
  // Replaced: arrays, tables, names lists, single values and map entries.
  EXPECT_EQ(c.SafeListLocations.DomainLocations.size(), 1u);
  EXPECT_EQ(c.SafeListLocations.DomainPatternTable, source->SafeListLocations.DomainPatternTable);
  EXPECT_EQ(c.SafeListLocations.Groups.Items(), std::vector<std::u16string>{u"Bank"});
  EXPECT_EQ(c.SafeListLocations.LabelPatterns.Items(), (std::vector<std::string>{"*", "a*"}));
  EXPECT_EQ(c.UrlAnalysis.Hashes.size(), 1u);
  EXPECT_EQ(c.UrlAnalysis.Weights, std::vector<uint8_t>{12});
  EXPECT_EQ(c.TTSearch.Domains.Items(), std::vector<std::u16string>{u"bank.example"});
  ASSERT_EQ(c.TrustedDomains.size(), 1u);
  EXPECT_EQ(c.TrustedDomains.at(u"bank.example").TT, std::vector<std::u16string>{u"Bank"});
  EXPECT_EQ(c.ExtraTexts[3], u"extra");
  EXPECT_TRUE(c.ExtraFlag);
  // Appended: the records' own string lists and the record lists.
  EXPECT_EQ(c.Resources.QTAEBrands.size(), 2u);
  EXPECT_EQ(c.ProxyPatterns.size(), 2u);
  EXPECT_EQ(c.TTSearch.Tags.size(), 2u);
}

// A label list in the stream replaces the one in memory, but an empty list leaves it alone.
// Otherwise "*" and "x*" would be lost here.
TEST(EncodingTest, NetLocationsWithoutLabelsKeepTheirLabels) {
  Bytes stream = {0x02};
  Append(stream, Repeat({0, 0, 0, 0}, 5));
  Append(stream, {0x00, 0x00, 0x00, 0x00});  // no groups, no labels
  MemoryFile reader = ReaderOver(stream);
  NetLocations locations;
  ASSERT_TRUE(locations.GetLabelPatternIndex("x*"));
  ASSERT_TRUE(Read(reader, locations));
  EXPECT_EQ(locations.LabelPatterns.Items(), (std::vector<std::string>{"*", "x*"}));
}

TEST(EncodingTest, OlderExpressionValueSplitsItsValue) {
  // Version 1, type 5, then 10 bytes of text: "a,,b,". This version has no list of values, so the
  // reader splits the text at the commas and drops the empty parts, which leaves "a" and "b". The
  // stale value from before is not kept.
  MemoryFile reader = ReaderOver({0x01, 0x05, 0x0A, 0x00, 'a', 0, ',', 0, ',', 0, 'b', 0, ',', 0});
  ExpressionValue value;
  value.Values = {u"stale"};
  ASSERT_TRUE(Read(reader, value));
  EXPECT_EQ(value.ValueType, 5);
  EXPECT_EQ(value.Value, u"a,,b,");
  EXPECT_EQ(value.Values, (std::vector<std::u16string>{u"a", u"b"}));

  MemoryFile written = ReaderOfWritten([&](MemoryFile& file) { return Write(value, file); });
  uint8_t version = 0;
  ASSERT_TRUE(ReadByte(written, version));
  // Writing does not keep the version that was read: the value came in as 1 and goes out as 2.
  EXPECT_EQ(version, 2);
}

class EncodingTraceTest : public vntest::MachineRootTest {};

struct MalformedStream {
  const char* what;
  Bytes stream;
  // The first error statement the failure writes.
  const char* tracedBy;
};

// The bytes of a fresh Configuration up to its first hash-location count.
Bytes UpToFirstHashCount() {
  ConfigurationPtr configuration = NewConfiguration();
  Bytes stream = EncodedStream(*configuration, IndicatorsData());
  // Keeps the Configuration version, the 23 bytes of Resources and the version of the first
  // NetLocations. The next bytes appended are therefore read as its first count.
  stream.resize(1 + 23 + 1);
  return stream;
}

TEST_F(EncodingTraceTest, MalformedStreamsFailCleanlyWithTheirTrace) {
  Bytes hugeHashCount = UpToFirstHashCount();
  // Little-endian 0x0FFFFFFF, a count of 268,435,455 with only 64 bytes behind it. The reader has
  // to compare the count with the bytes left before it reserves memory.
  Append(hugeHashCount, {0xFF, 0xFF, 0xFF, 0x0F});
  Append(hugeHashCount, Bytes(64, 0));
  // The string claims 3 bytes and all 3 are there, so it fails for its odd length and not because
  // the stream ends.
  Bytes oddString = {0x03, 0x01, 0x03, 0x00, 'a', 0, 'b'};
  const std::vector<MalformedStream> cases = {
      {"unknown Configuration version", {0x02}, "Configuration::Read"},
      {"hash count beyond the bytes left", hugeHashCount, "NetLocations::ReadHashLocations"},
      {"odd string byte count", oddString, "Resources::Read"},
      {"empty stream", {}, "Configuration::Read"},
  };
  for (const MalformedStream& malformed : cases) {
    SCOPED_TRACE(malformed.what);
    TraceCapture traces(machineRoot() / (std::string(malformed.what) + ".log"), 2);
    // Starts before the Configuration is created, so the limit of 64 KiB for a single allocation
    // covers its construction as well as the read.
    vntest::AllocationProbe probe;
    ConfigurationPtr configuration = NewConfiguration();
    IndicatorsData indicators;
    MemoryFile reader = ReaderOver(malformed.stream);
    EXPECT_FALSE(ReadRulesStream(reader, *configuration, indicators));
    EXPECT_LT(probe.Largest(), 64u * 1024);
    const std::vector<std::string> names = traces.FirstArguments();
    ASSERT_FALSE(names.empty());
    // The innermost function that traces comes first and Configuration::Read last. For a bad
    // version or an empty stream they are the same function.
    EXPECT_EQ(names.front(), malformed.tracedBy);
    EXPECT_EQ(names.back(), "Configuration::Read");
  }
}

TEST_F(EncodingTraceTest, StreamThatCannotBeWrittenTracesEachFailingWriterOnce) {
  ConfigurationPtr configuration = NewConfiguration();
  ProxyPattern pattern;
  // One unit over the limit, so the failure starts in the innermost writer and passes through the
  // list writer to the Configuration. Each adds one trace on the way out.
  pattern.StartsWith = std::u16string(kMaxEncodedStringUnits + 1, u'x');
  configuration->ProxyPatterns.push_back(pattern);
  TraceCapture traces(machineRoot() / "trace.log", 2);
  MemoryFile file;
  EXPECT_FALSE(WriteRulesStream(*configuration, IndicatorsData(), file));
  EXPECT_EQ(traces.FirstArguments(),
            (std::vector<std::string>{"ProxyPattern::Write", "WriteVectorClass",
                                      "Configuration::Write"}));
}

TEST_F(EncodingTraceTest, RecordListsRefuseElementsOfAnotherVersion) {
  TraceCapture traces(machineRoot() / "trace.log", 2);
  // FastTagSearch: one tag of version 2.
  MemoryFile reader = ReaderOver({0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  FastTagSearch search;
  EXPECT_FALSE(Read(reader, search));
  EXPECT_EQ(traces.FirstArguments(),
            (std::vector<std::string>{"ReadVectorClass", "FastTagSearch::Read"}));
}

}  // namespace
}  // namespace rules
