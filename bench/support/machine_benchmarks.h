// The main of a benchmark program that runs on a stand-in machine: a fresh machine root
// (a private folder under the system's temp folder, removed with everything in it at the
// end), the runs with the summary report, then the program's summary lines.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "summary_reporter.h"
#include "winplat/machine.h"

namespace bench {

// Returns main's exit status: 0, 1 when the machine root cannot be made, 2 for unknown
// arguments.
inline int RunOnTemporaryMachine(int argc, char** argv,
                                 const std::function<void(const SummaryReporter&)>& summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  std::string root = (std::filesystem::temp_directory_path() / "vn-bench-machine-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  winplat::SetMachineRoot(root);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  summary(reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}

}  // namespace bench
