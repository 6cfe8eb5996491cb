/*
 * Feeds damaged input to the rules reader and checks that it neither crashes nor allocates far
 * more than the input justifies. A valid stream, encoded from the sample rule files, is the
 * starting point for the mutations. One test passes mutated streams directly to ReadRulesStream;
 * the other writes damaged files to disk and loads them, so the file layer is exercised too. A
 * failed round reports its number, and the number leads back to the input because the generator
 * always starts from the same state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "machine_root.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules_io_support.h"

namespace rules {
namespace {

using testing::ConfigurationPtr;
using testing::NewConfiguration;
using Bytes = std::vector<uint8_t>;

// A fixed-seed generator, so every run tries the same inputs.
class Mutator {
 public:
  uint32_t Next() {
    // An xorshift step. The state must never be zero, since shifts and XORs would keep it there;
    // the non-zero seed ensures that. The upper half is returned.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 32);
  }
  // Gives 0 to bound - 1. A bound of 0 gives 0, which avoids a division by zero for empty input.
  size_t Below(size_t bound) { return bound == 0 ? 0 : Next() % bound; }

  // One random change: flipped bytes, a cut, inserted bytes, or a word made huge.
  Bytes Mutate(Bytes bytes) {
    switch (Below(4)) {
      case 0:
        for (size_t i = 1 + Below(8); i > 0 && !bytes.empty(); --i)
          bytes[Below(bytes.size())] ^= 1 << Below(8);
        break;
      case 1:
        // The + 1 makes the full length possible, so a cut may also change nothing.
        bytes.resize(Below(bytes.size() + 1));
        break;
      case 2:
        for (size_t i = 1 + Below(16); i > 0; --i) {
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(Below(bytes.size() + 1)),
                       static_cast<uint8_t>(Next()));
        }
        break;
      default:
        // The word needs four bytes, so the last start is size - 4; with exactly four bytes it is
        // 0. Shorter input is returned unchanged.
        if (bytes.size() >= 4) {
          const size_t at = Below(bytes.size() - 3);
          const uint32_t word = Below(2) == 0 ? 0xFFFFFFFF : Next();
          for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
        }
    }
    return bytes;
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

Bytes SampleStream() {
  ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  EXPECT_TRUE(ReadRuleFiles(testing::RuleFilePaths(testing::SampleDefinitions()), *configuration,
                            indicators, ReadPacing{}));
  return testing::EncodedStream(*configuration, indicators);
}

// Mutated rules streams go straight to the record readers, past the zlib checksum that
// would stop most of them in a file.
TEST(LoaderFuzzTest, MutatedStreamsNeverCrashOrOverAllocate) {
  const Bytes sample = SampleStream();
  Mutator mutator;
  size_t rejected = 0;
  for (int round = 0; round < 4000; ++round) {
    // Odd rounds mutate twice, so two kinds of damage can meet in one stream.
    const Bytes stream = mutator.Mutate(round % 2 == 0 ? sample : mutator.Mutate(sample));
    vntest::AllocationProbe probe;
    ConfigurationPtr configuration = NewConfiguration();
    IndicatorsData indicators;
    MemoryFile reader;
    ASSERT_TRUE(reader.StartReading(stream));
    if (!ReadRulesStream(reader, *configuration, indicators)) ++rejected;
    ASSERT_LT(probe.Largest(), 64 * sample.size()) << "round " << round;
  }
  // Some mutations still leave a readable stream, so not every round must fail. More than a
  // quarter has to, or the damage would hardly reach the reader's checks.
  EXPECT_GT(rejected, 1000u);
}

class LoaderFileFuzzTest : public vntest::MachineRootTest {};

TEST_F(LoaderFileFuzzTest, RandomAndMutatedFilesNeverCrashOrOverAllocate) {
  const std::string path = (machineRoot() / "hppw.dat").string();
  MemoryFile writer;
  const Bytes stream = SampleStream();
  ASSERT_TRUE(writer.WriteBytes(stream.data(), stream.size()));
  ASSERT_TRUE(writer.SaveFile(path));
  const Bytes valid = testing::FileBytes(path);
  Mutator mutator;
  for (int round = 0; round < 1500; ++round) {
    Bytes file;
    // Every third round uses 0 to 63 random bytes, the others a mutation of the valid file.
    if (round % 3 == 0) {
      for (size_t i = mutator.Below(64); i > 0; --i)
        file.push_back(static_cast<uint8_t>(mutator.Next()));
    } else {
      file = mutator.Mutate(valid);
    }
    testing::WriteFileBytes(path, file);
    vntest::AllocationProbe probe;
    ConfigurationPtr configuration = NewConfiguration();
    IndicatorsData indicators;
    MemoryFile reader;
    // The result does not matter here; a damaged file may load or fail.
    if (reader.LoadFile(path)) ReadRulesStream(reader, *configuration, indicators);
    // The limit grows with the file, and the extra 1 MiB leaves room for fixed costs: an empty
    // file may still cause allocations of just under 1,048,576 bytes.
    ASSERT_LT(probe.Largest(), 1032 * file.size() + (1u << 20)) << "round " << round;
  }
}

}  // namespace
}  // namespace rules
