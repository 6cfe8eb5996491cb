// Loading a compiled rules file of generated definitions into fresh records, beside its
// anchor: reading the same file, deciphering it with a plain RC4 loop and decompressing it
// with zlib's uncompress. After the runs it prints the load's median time divided by the
// anchor's.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "rules/configuration.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules_bench_support.h"
#include "scratch_folder.h"
#include "summary_reporter.h"
#include "tools/rulesgen/definitions_generator.h"

namespace {

namespace fs = std::filesystem;

using bench::ConfigurationPtr;
using bench::NewConfiguration;

// The compiled rules file of the generated definitions; written by main before the runs.
std::string g_rulesFile;

// Textbook RC4 with its state in locals.
void PlainRc4(const std::vector<uint8_t>& key, uint8_t* data, size_t count) {
  std::array<uint8_t, 256> s;
  for (size_t i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  uint8_t x = 0;
  uint8_t y = 0;
  for (size_t n = 0; n < count; ++n) {
    x = static_cast<uint8_t>(x + 1);
    y = static_cast<uint8_t>(y + s[x]);
    std::swap(s[x], s[y]);
    data[n] ^= s[static_cast<uint8_t>(s[x] + s[y])];
  }
}

// The rules-file key of the build, as the cipher uses it: its UTF-16LE bytes.
std::vector<uint8_t> RulesFileKey() {
  const std::u16string key = VN_BENCH_RULES_FILE_KEY;
  std::vector<uint8_t> bytes;
  for (char16_t unit : key) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

void BM_ReadDecipherUncompress(benchmark::State& state) {
  const std::vector<uint8_t> key = RulesFileKey();
  for (auto _ : state) {
    std::ifstream in(g_rulesFile, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    const uLongf length = uLongf{file[0]} | uLongf{file[1]} << 8 | uLongf{file[2]} << 16 |
                          uLongf{file[3]} << 24;
    PlainRc4(key, file.data() + 4, file.size() - 4);
    std::unique_ptr<uint8_t[]> stream(new uint8_t[length]);
    uLongf size = length;
    if (uncompress(stream.get(), &size, file.data() + 4, file.size() - 4) != Z_OK ||
        size != length) {
      state.SkipWithError("uncompress failed");
    }
    benchmark::DoNotOptimize(stream.get());
  }
}

void BM_LoadRecords(benchmark::State& state) {
  for (auto _ : state) {
    ConfigurationPtr configuration = NewConfiguration();
    rules::IndicatorsData indicators;
    rules::MemoryFile file;
    if (!file.LoadFile(g_rulesFile) || !rules::ReadRulesStream(file, *configuration, indicators))
      state.SkipWithError("load failed");
    state.PauseTiming();
    configuration.reset();
    indicators = {};
    state.ResumeTiming();
  }
}

// Several repetitions each, so the ratio compares medians on a busy machine.
constexpr int kRepetitions = 7;
BENCHMARK(BM_ReadDecipherUncompress)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_LoadRecords)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Generates the definitions in `folder` and compiles them into g_rulesFile.
bool PrepareRulesFile(const fs::path& folder) {
  std::string error;
  if (!rulesgen::WriteDefinitions(folder, rulesgen::DefinitionsSize(), error)) {
    std::fprintf(stderr, "bench_rules_load: %s\n", error.c_str());
    return false;
  }
  const std::vector<std::string> files = bench::RuleFilePaths(folder);
  ConfigurationPtr configuration = NewConfiguration();
  rules::IndicatorsData indicators;
  rules::MemoryFile file;
  g_rulesFile = (folder / "hppw.dat").string();
  return rules::ReadRuleFiles(files, *configuration, indicators, rules::ReadPacing{}) &&
         rules::WriteRulesStream(*configuration, indicators, file) && file.SaveFile(g_rulesFile);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  const bench::ScratchFolder scratch("vn-bench-load-");
  if (!scratch.made()) {
    std::perror("bench_rules_load: cannot make a scratch folder");
    return 1;
  }
  const bool prepared = PrepareRulesFile(scratch.path());
  if (prepared) {
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string median = "/repeats:" + std::to_string(kRepetitions) + "_median";
    const double load = reporter.RealTime("BM_LoadRecords" + median);
    const double anchor = reporter.RealTime("BM_ReadDecipherUncompress" + median);
    std::printf("\nrules file %.2f MiB, medians: load %.2f ms, read + RC4 + uncompress %.2f ms, "
                "ratio %.2f\n",
                static_cast<double>(fs::file_size(g_rulesFile)) / (1024.0 * 1024.0), load, anchor,
                anchor > 0 ? load / anchor : 0.0);
  }
  benchmark::Shutdown();
  return prepared ? 0 : 1;
}
