// vnhost trace FILE: prints a trace sink file for a person, one statement a line: time,
// process:thread, provider, message GUID and number, then the arguments (strings as
// text). Lines that are not trace statements are reported on standard error.
#include <fstream>
#include <iostream>
#include <string>

#include "framework/host/commands.h"
#include "winplat/trace_control.h"

namespace vnhost {

const Usage kTraceUsage = {
    "vnhost trace FILE",
    "  FILE             a trace file written through the sink VN_TRACE names\n"
    "                   (level:flags:file); prints one statement a line\n"};

int RunTraceCommand(const Args& args) {
  if (args.size() != 1) return UsageError(kTraceUsage);
  std::ifstream file(args[0]);
  if (!file) {
    std::cerr << "vnhost trace: cannot read " << args[0] << '\n';
    return 1;
  }
  int status = 0;
  size_t number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (line.empty()) continue;
    winplat::TraceRecord record;
    if (!winplat::ParseTraceLine(line, &record)) {
      std::cerr << "vnhost trace: " << args[0] << ':' << number << ": not a trace statement\n";
      status = 1;
      continue;
    }
    std::cout << winplat::DescribeTraceRecord(record) << '\n';
  }
  if (file.bad()) {  // a read error, or a folder that opens but cannot be read
    std::cerr << "vnhost trace: cannot read " << args[0] << '\n';
    return 1;
  }
  return status;
}

}  // namespace vnhost
