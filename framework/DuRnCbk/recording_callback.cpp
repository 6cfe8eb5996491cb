#include "framework/DuRnCbk/recording_callback.h"

#include <cstdlib>
#include <fstream>

#include "framework/shared/config_file.h"
#include "framework/shared/no_throw.h"
#include "winplat/machine.h"
#include "winplat/text.h"

namespace durncbk {

namespace {

constexpr char kSwitchFile[] = "framework/DuRnCbk.conf";

std::filesystem::path LogPath() { return winplat::MachinePath("framework/DuRnCbk.log"); }

// Records `call` and gives the answer "Fail.<operation>" switches on, else S_OK.
HRESULT Answer(std::u16string_view operation, const std::string& call) {
  return vnframework::NoThrow(E_UNEXPECTED, [&] {
    std::ofstream(winplat::MachineFolder("framework") / "DuRnCbk.log", std::ios::app)
        << call << '\n';
    const std::optional<std::u16string> answer =
        vnframework::ConfigFileValue(kSwitchFile, u"Fail." + std::u16string(operation));
    if (!answer) return S_OK;
    return static_cast<HRESULT>(std::strtoul(winplat::WideToUtf8(*answer).c_str(), nullptr, 0));
  });
}

}  // namespace

HRESULT CRecordingCallback::OnEvent(uint32_t type, IValueArray*) {
  return Answer(u"OnEvent", "OnEvent " + std::to_string(type));
}

HRESULT CRecordingCallback::Cancel() { return Answer(u"Cancel", "Cancel"); }

std::vector<std::string> RecordedCalls() {
  std::vector<std::string> calls;
  std::ifstream log(LogPath());
  for (std::string line; std::getline(log, line);) calls.push_back(line);
  return calls;
}

void SwitchAnswer(std::string_view operation, HRESULT answer) {
  std::ofstream(winplat::MachineFolder("framework") / "DuRnCbk.conf", std::ios::app)
      << "Fail." << operation << " = " << static_cast<uint32_t>(answer) << '\n';
}

}  // namespace durncbk
