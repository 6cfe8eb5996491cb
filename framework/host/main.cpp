// vnhost, the stand-in for the framework's service host and the one command a person
// uses to run and inspect a stand-in machine:
//   vnhost [--machine DIR] <command> [arguments]
// The machine root is DIR, else VN_MACHINE_ROOT, else ./machine. Exit status 0 on
// success, 1 when the operation failed, 2 for bad arguments.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/host/commands.h"
#include "winplat/machine.h"

namespace {

struct Command {
  std::string_view name;
  int (*run)(const vnhost::Args& args);
};

constexpr Command kCommands[] = {
    {"reg", &vnhost::RunRegCommand},
    {"settings", &vnhost::RunSettingsCommand},
    {"expand", &vnhost::RunExpandCommand},
    {"job", &vnhost::RunJobCommand},
    {"trace", &vnhost::RunTraceCommand},
};

int Usage() {
  std::cerr << "usage: vnhost [--machine DIR] reg|settings|expand|job|trace ARGUMENTS...\n";
  return 2;
}

int Run(const std::vector<std::string>& words) {
  size_t next = 0;
  if (next < words.size() && words[next] == "--machine") {
    if (next + 1 >= words.size()) return Usage();
    winplat::SetMachineRoot(words[next + 1]);
    next += 2;
  }
  if (next >= words.size()) return Usage();
  for (const Command& command : kCommands) {
    if (words[next] == command.name) {
      return command.run(vnhost::Args(words.begin() + next + 1, words.end()));
    }
  }
  std::cerr << "vnhost: unknown command '" << words[next]
            << "' (commands: reg, settings, expand, job, trace)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "vnhost: " << error.what() << '\n';
    return 1;
  }
}
