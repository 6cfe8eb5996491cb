// Subcommands of vnhost. Each takes the words after its own name (the machine root is
// already chosen), prints its results to standard output and one-line errors to standard
// error, and returns the exit status: 0 success, 1 the operation failed, 2 bad arguments.
#pragma once

#include <string>
#include <vector>

namespace vnhost {

using Args = std::vector<std::string>;

// How a subcommand is called: the synopsis (one line, also the usage error) and its
// arguments explained, one per line, for `vnhost help COMMAND`.
struct Usage {
  const char* synopsis;
  const char* arguments;
};

// Prints "usage: " and the synopsis on standard error; returns 2, the bad-arguments status.
int UsageError(const Usage& usage);

extern const Usage kRegUsage;
extern const Usage kSettingsUsage;
extern const Usage kTraceUsage;
extern const Usage kExpandUsage;
extern const Usage kJobUsage;
extern const Usage kLogUsage;
extern const Usage kServiceUsage;

// reg list|get|set|delete KEY [NAME [VALUE]] [--type sz|expand_sz|dword|binary|multi_sz]
int RunRegCommand(const Args& args);
// settings list|get|set|delete KEY [NAME [VALUE]] [--type string|dword|binary]
int RunSettingsCommand(const Args& args);
// trace FILE
int RunTraceCommand(const Args& args);
// expand %MACRO%
int RunExpandCommand(const Args& args);
// job defs|ratings|{OBJECT-ID}
int RunJobCommand(const Args& args);
// log [LOG-ID]
int RunLogCommand(const Args& args);
// service [--seconds N]
int RunServiceCommand(const Args& args);

}  // namespace vnhost
