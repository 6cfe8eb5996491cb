// vnhost, the stand-in for the framework's service host and the one command a person
// uses to run and inspect a stand-in machine:
//   vnhost [--machine DIR] <command> [arguments]
// The machine root is DIR, else VN_MACHINE_ROOT, else ./machine; TEMP and TMP name its
// temp folder. Exit status 0 on success, 1 when the operation failed, 2 for bad
// arguments; `vnhost help [COMMAND]` prints the usage.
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
  const vnhost::Usage* usage = nullptr;
};

constexpr Command kCommands[] = {
    {"reg", &vnhost::RunRegCommand, &vnhost::kRegUsage},
    {"settings", &vnhost::RunSettingsCommand, &vnhost::kSettingsUsage},
    {"expand", &vnhost::RunExpandCommand, &vnhost::kExpandUsage},
    {"job", &vnhost::RunJobCommand, &vnhost::kJobUsage},
    {"trace", &vnhost::RunTraceCommand, &vnhost::kTraceUsage},
    {"log", &vnhost::RunLogCommand, &vnhost::kLogUsage},
    {"service", &vnhost::RunServiceCommand, &vnhost::kServiceUsage},
};

std::string CommandNames(const char* separator) {
  std::string names;
  for (const Command& command : kCommands) {
    if (!names.empty()) names += separator;
    names += command.name;
  }
  return names;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int UnknownCommand(std::string_view name) {
  std::cerr << "vnhost: unknown command '" << name << "' (commands: " << CommandNames(", ")
            << ")\n";
  return 2;
}

int Usage() {
  std::cerr << "usage: vnhost [--machine DIR] " << CommandNames("|")
            << " ARGUMENTS... (vnhost help: more)\n";
  return 2;
}

void PrintUsage(const Command& command) {
  if (!command.usage) {
    std::cout << "usage: vnhost [--machine DIR] " << command.name << " ARGUMENTS...\n";
    return;
  }
  std::cout << "usage: " << command.usage->synopsis << '\n' << command.usage->arguments;
}

// vnhost help [COMMAND], --help, -h: usage on standard output.
int Help(const std::vector<std::string>& words) {
  if (words.size() > 1) return Usage();
  if (words.size() == 1) {
    const Command* command = FindCommand(words[0]);
    if (!command) return UnknownCommand(words[0]);
    PrintUsage(*command);
    return 0;
  }
  std::cout << "usage: vnhost [--machine DIR] COMMAND ARGUMENTS...\n"
               "       vnhost help [COMMAND]\n"
               "The machine root is DIR, else $VN_MACHINE_ROOT, else ./machine. Exit status 0 on\n"
               "success, 1 when the operation failed, 2 for bad arguments.\n";
  for (const Command& command : kCommands) {
    std::cout << '\n';
    PrintUsage(command);
  }
  return 0;
}

int Run(const std::vector<std::string>& words) {
  size_t next = 0;
  if (next < words.size() && words[next] == "--machine") {
    if (next + 1 >= words.size()) return Usage();
    winplat::SetMachineRoot(words[next + 1]);
    next += 2;
  }
  if (next >= words.size()) return Usage();
  const std::string& name = words[next];
  if (name == "help" || name == "--help" || name == "-h") {
    return Help(std::vector<std::string>(words.begin() + next + 1, words.end()));
  }
  const Command* command = FindCommand(name);
  if (!command) return UnknownCommand(name);
  // A root whose temp folder cannot be made leaves TEMP as it was; the commands that
  // need the root report its failure themselves.
  winplat::SetTempVariables();
  return command->run(vnhost::Args(words.begin() + next + 1, words.end()));
}

}  // namespace

namespace vnhost {

int UsageError(const Usage& usage) {
  std::cerr << "usage: " << usage.synopsis << '\n';
  return 2;
}

}  // namespace vnhost

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "vnhost: " << error.what() << '\n';
    return 1;
  }
}
