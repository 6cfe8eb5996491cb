// vnhost log [LOG-ID]: prints the records of the generic log's files in the machine
// root: those of one log, or of every log, each line then led by its log's ID.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "framework/host/commands.h"
#include "framework/vnGLog/log_files.h"
#include "winplat/guid.h"
#include "winplat/text.h"

namespace vnhost {
namespace {

// Prints every line of `file`, each after `prefix`; false when it cannot be read.
bool PrintLines(const std::filesystem::path& file, const std::string& prefix) {
  std::ifstream lines(file);
  if (!lines) return false;
  for (std::string line; std::getline(lines, line);) std::cout << prefix << line << '\n';
  return !lines.bad();
}

int PrintLog(const std::string& id) {
  GUID guid;
  if (!winplat::ParseGuid(winplat::Utf8ToWide(id), &guid)) {
    std::cerr << "vnhost log: '" << id << "' is no log ID ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})\n";
    return 2;
  }
  _TALGUID logId;
  std::memcpy(&logId, &guid, sizeof(logId));
  const std::filesystem::path file = vnglog::LogFilePath(logId);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return 0;
  if (PrintLines(file, "")) return 0;
  std::cerr << "vnhost log: cannot read " << file.string() << '\n';
  return 1;
}

int PrintEveryLog() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(vnglog::LogFolder(), error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".log") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    if (!PrintLines(file, file.stem().string() + ' ')) {
      std::cerr << "vnhost log: cannot read " << file.string() << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace

const Usage kLogUsage = {
    "vnhost [--machine DIR] log [LOG-ID]",
    "  LOG-ID           a log of the generic log, such as the update log\n"
    "                   {27E24364-E5E4-406E-86DA-12EAD9A6217F}; prints its records, one a\n"
    "                   line; without it every log's records, each led by its log's ID\n"};

int RunLogCommand(const Args& args) {
  if (args.size() > 1) return UsageError(kLogUsage);
  return args.empty() ? PrintEveryLog() : PrintLog(args[0]);
}

}  // namespace vnhost
