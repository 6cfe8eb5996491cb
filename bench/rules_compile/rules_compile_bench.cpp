// The rules compile at two sizes of definitions folder: reading the rule files, building
// the index, encoding the records, and the whole compile into a rules file, beside zlib's
// compress2 of the same encoded bytes. After the runs it prints, per size, compile time
// divided by compress time, and the peak heap of one compile against the XML text size.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "heap_meter.h"
#include "rules/configuration.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules/io/rule_files.h"
#include "rules_bench_support.h"
#include "scratch_folder.h"
#include "summary_reporter.h"
#include "tools/rulesgen/definitions_generator.h"

namespace {

namespace fs = std::filesystem;

using bench::ConfigurationPtr;
using bench::NewConfiguration;

// One generated definitions folder and what compiling it gives.
struct Workload {
  const char* label;
  fs::path folder;
  std::vector<std::string> files;
  // Sum of the rule files' sizes on disk, the base of the last summary column.
  uintmax_t textBytes = 0;
  // The encoded records before any saving, used as the input of the compress runs.
  std::vector<uint8_t> encoded;
};

// The small and the large folder; filled by main before the runs.
std::vector<Workload> g_workloads;
fs::path g_scratch;

// The records read from the folder, not yet indexed.
struct ReadRecords {
  ConfigurationPtr configuration = NewConfiguration();
  rules::IndicatorsData indicators;
};

// Reads file by file and stops before FinalizeRules, so that reading and indexing can be timed
// apart. A file that cannot be read or parsed aborts the program.
std::unique_ptr<ReadRecords> ReadFolder(const Workload& workload) {
  auto records = std::make_unique<ReadRecords>();
  for (const std::string& path : workload.files) {
    std::string text;
    if (!rules::ReadWholeFile(path, text) ||
        !rules::ReadRuleText(text, rules::KindOfRuleFile(path), *records->configuration,
                             records->indicators, rules::ReadPacing{})) {
      std::abort();
    }
  }
  return records;
}

// The whole compile: read, index, encode, save.
bool Compile(const Workload& workload, const std::string& output) {
  // The records and the encoded buffer are locals, so freeing them falls within the time and the
  // heap peak of each compile.
  ConfigurationPtr configuration = NewConfiguration();
  rules::IndicatorsData indicators;
  rules::MemoryFile file;
  return rules::ReadRuleFiles(workload.files, *configuration, indicators, rules::ReadPacing{}) &&
         rules::WriteRulesStream(*configuration, indicators, file) && file.SaveFile(output);
}

void BM_ReadFolder(benchmark::State& state) {
  const Workload& workload = g_workloads[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    std::unique_ptr<ReadRecords> records = ReadFolder(workload);
    // Freeing the records is kept out of the reading time.
    state.PauseTiming();
    records.reset();
    state.ResumeTiming();
  }
}

void BM_BuildIndex(benchmark::State& state) {
  const Workload& workload = g_workloads[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    // Indexing works on the records in place, so each iteration needs newly read ones; reading and
    // freeing them happen while the clock is stopped.
    state.PauseTiming();
    std::unique_ptr<ReadRecords> records = ReadFolder(workload);
    state.ResumeTiming();
    if (!rules::FinalizeRules(*records->configuration, -1)) state.SkipWithError("index failed");
    state.PauseTiming();
    records.reset();
    state.ResumeTiming();
  }
}

void BM_Encode(benchmark::State& state) {
  const Workload& workload = g_workloads[static_cast<size_t>(state.range(0))];
  // One set of records, read before the loop, serves all iterations; only the encoding into a new
  // MemoryFile is timed.
  ConfigurationPtr configuration = NewConfiguration();
  rules::IndicatorsData indicators;
  if (!rules::ReadRuleFiles(workload.files, *configuration, indicators, rules::ReadPacing{}))
    std::abort();
  for (auto _ : state) {
    rules::MemoryFile file;
    if (!rules::WriteRulesStream(*configuration, indicators, file))
      state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(file.Buffer().data());
  }
}

void BM_Compress(benchmark::State& state) {
  const Workload& workload = g_workloads[static_cast<size_t>(state.range(0))];
  // compressBound gives the worst-case output size, so compress2 cannot run out of room. The
  // buffer is reused, which keeps its allocation out of the timing.
  std::vector<uint8_t> compressed(compressBound(workload.encoded.size()));
  for (auto _ : state) {
    // compress2 reads the capacity from size and overwrites it with the compressed length, so it
    // must be set again in each iteration. Otherwise the second call would be told the buffer is
    // only as large as the first result.
    uLongf size = compressed.size();
    if (compress2(compressed.data(), &size, workload.encoded.data(), workload.encoded.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
      state.SkipWithError("compress2 failed");
    }
    benchmark::DoNotOptimize(compressed.data());
  }
}

void BM_Compile(benchmark::State& state) {
  const Workload& workload = g_workloads[static_cast<size_t>(state.range(0))];
  const std::string output = (g_scratch / "hppw.dat").string();
  for (auto _ : state) {
    if (!Compile(workload, output)) state.SkipWithError("compile failed");
  }
}

// The argument is an index into g_workloads, 0 for small and 1 for large, and PrintSummary finds
// the runs by the same index, as in BM_Compile/1.
BENCHMARK(BM_ReadFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fills everything but the label and folder, which the caller sets first. Call it once per
// workload, because textBytes is added to and not reset. Failures are reported on stderr and
// returned as false.
bool PrepareWorkload(Workload& workload, const rulesgen::DefinitionsSize& size) {
  std::string error;
  if (!rulesgen::WriteDefinitions(workload.folder, size, error)) {
    std::fprintf(stderr, "bench_rules_compile: %s\n", error.c_str());
    return false;
  }
  workload.files = bench::RuleFilePaths(workload.folder);
  for (const std::string& file : workload.files) workload.textBytes += fs::file_size(file);
  ConfigurationPtr configuration = NewConfiguration();
  rules::IndicatorsData indicators;
  rules::MemoryFile file;
  if (!rules::ReadRuleFiles(workload.files, *configuration, indicators, rules::ReadPacing{}) ||
      !rules::WriteRulesStream(*configuration, indicators, file)) {
    std::fprintf(stderr, "bench_rules_compile: the %s folder does not compile\n", workload.label);
    return false;
  }
  workload.encoded = file.Buffer();
  return true;
}

// The peak heap of one whole compile, beyond what was held before it.
size_t CompilePeakHeap(const Workload& workload) {
  // The workloads and their encoded bytes are already on the heap, so they are subtracted at the
  // end. With 40 MiB held before and a peak of 100 MiB, the result is 60 MiB. Memory taken with
  // malloc directly, not through operator new, is not counted.
  const size_t before = bench::HeapInUse();
  bench::ResetHeapPeak();
  // A failed compile shows up as a peak of 0 in the summary.
  if (!Compile(workload, (g_scratch / "peak.dat").string())) return 0;
  return bench::HeapPeak() - before;
}

void PrintSummary(const bench::SummaryReporter& reporter) {
  std::printf("\n%-6s %10s %10s %12s %12s %10s %12s %8s\n", "size", "xml MiB", "stream MiB",
              "compile ms", "compress ms", "ratio", "peak MiB", "÷ xml");
  for (size_t i = 0; i < g_workloads.size(); ++i) {
    const Workload& workload = g_workloads[i];
    const std::string arg = "/" + std::to_string(i);
    const double compile = reporter.RealTime("BM_Compile" + arg);
    const double compress = reporter.RealTime("BM_Compress" + arg);
    // This runs one more compile per size, after the benchmarks have finished, so their
    // allocations cannot raise the peak.
    const double peak = static_cast<double>(CompilePeakHeap(workload));
    constexpr double kMiB = 1024.0 * 1024.0;
    // A compile of 300 ms beside a compress of 100 ms prints a ratio of 3.00. Without a positive
    // compress time the ratio prints as 0.00.
    std::printf("%-6s %10.2f %10.2f %12.2f %12.2f %10.2f %12.2f %8.2f\n", workload.label,
                static_cast<double>(workload.textBytes) / kMiB,
                static_cast<double>(workload.encoded.size()) / kMiB, compile, compress,
                compress > 0 ? compile / compress : 0.0, peak / kMiB,
                peak / static_cast<double>(workload.textBytes));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // Lives until main returns, because the summary still compiles into this folder after the runs.
  const bench::ScratchFolder scratch("vn-bench-rules-");
  if (!scratch.made()) {
    std::perror("bench_rules_compile: mkdtemp");
    return 1;
  }
  g_scratch = scratch.path();
  // Needs g_scratch to be set already. The order fixes which index means which size for the
  // benchmarks and the summary.
  g_workloads = {{"small", g_scratch / "small"}, {"large", g_scratch / "large"}};
  // The benchmarks use files and encoded without checking them, so nothing runs unless both
  // folders were prepared.
  const bool prepared = PrepareWorkload(g_workloads[0], rulesgen::ScaledSize(10)) &&
                        PrepareWorkload(g_workloads[1], rulesgen::DefinitionsSize());
  if (prepared) {
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
  }
  benchmark::Shutdown();
  return prepared ? 0 : 1;
}
