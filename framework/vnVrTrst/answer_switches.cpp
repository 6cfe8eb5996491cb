#include "framework/vnVrTrst/answer_switches.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "winplat/machine.h"

namespace vnvrtrst {
namespace {

std::filesystem::path SwitchesPath() { return winplat::MachinePath("framework/vnVrTrst.faults"); }

}  // namespace

std::optional<uint32_t> SwitchedAnswer(std::string_view operation) {
  std::ifstream file(SwitchesPath());
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.front() == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || std::string_view(line).substr(0, tab) != operation) continue;
    return static_cast<uint32_t>(std::strtoul(line.c_str() + tab + 1, nullptr, 0));
  }
  return std::nullopt;
}

void SwitchAnswer(std::string_view operation, uint32_t answer) {
  std::ofstream(winplat::MachineFolder("framework") / "vnVrTrst.faults", std::ios::app)
      << operation << '\t' << answer << '\n';
}

void ClearAnswerSwitches() {
  std::error_code ignored;
  std::filesystem::remove(SwitchesPath(), ignored);
}

}  // namespace vnvrtrst
