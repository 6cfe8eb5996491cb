// vnhost service [--seconds N]: runs the service plug-in of qtSvcPlg.dll (beside vnhost) as
// the framework's service host does while the product's service runs: the settings
// service runs, the plug-in is created with the host's owner and started, and it is
// stopped and released when the host is interrupted (SIGINT, SIGTERM) or after N seconds.
// Exit status 0 when the plug-in started and stopped, 1 when it could not be run.
#include <signal.h>
#include <time.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "IServicePlugin.h"
#include "framework/host/command_args.h"
#include "framework/host/commands.h"
#include "framework/host/core/module_host.h"
#include "framework/host/core/settings_service.h"
#include "winplat/format.h"
#include "winplat/text.h"

namespace vnhost {
namespace {

int Fail(const std::string& message) {
  std::cerr << "vnhost service: " << message << '\n';
  return 1;
}

std::string Hex(int32_t code) { return winplat::FormatA("0x%08X", static_cast<uint32_t>(code)); }

// Waits for SIGINT or SIGTERM (blocked in every thread), at most `seconds` when given.
void WaitForInterrupt(const sigset_t& signals, bool bounded, uint32_t seconds) {
  timespec limit{static_cast<time_t>(seconds), 0};
  while (sigtimedwait(&signals, nullptr, bounded ? &limit : nullptr) < 0 && errno == EINTR) {
  }
}

}  // namespace

const Usage kServiceUsage = {
    "vnhost [--machine DIR] service [--seconds N]",
    "  starts the service plug-in of qtSvcPlg.dll with the settings service running, and\n"
    "  stops it when interrupted (Ctrl-C, SIGTERM) or after N seconds\n"};

int RunServiceCommand(const Args& args) {
  uint32_t seconds = 0;
  const bool bounded = args.size() == 2 && args[0] == "--seconds";
  if (!(args.empty() || (bounded && ParseDword(args[1], &seconds)))) {
    return UsageError(kServiceUsage);
  }
  // Blocked before any thread of the module exists, so that only this wait takes them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const std::filesystem::path modulePath =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qtSvcPlg.dll";
  SettingsService settingsService;
  ModuleHost host;
  if (const DWORD error = host.Load(winplat::Utf8ToWide(modulePath.string())); error != 0) {
    return Fail(modulePath.string() + " cannot be loaded (error " + std::to_string(error) + ")");
  }
  vnService::IServicePlugin* plugin = nullptr;
  const VNRESULT created = host.CreateObject(vnService::IID_ServicePlugin,
                                             vnService::IID_ServicePlugin,
                                             reinterpret_cast<void**>(&plugin));
  if (created < 0) return Fail("the service plug-in cannot be created (" + Hex(created) + ")");
  const HRESULT started = plugin->Start(0);
  if (started < 0) {
    plugin->Release();
    return Fail("Start failed (" + Hex(started) + ")");
  }
  std::cout << "service started" << std::endl;
  WaitForInterrupt(signals, bounded, seconds);
  const HRESULT stopped = plugin->Stop(0);
  plugin->Release();
  std::cout << "service stopped (" << Hex(stopped) << ")" << std::endl;
  return 0;
}

}  // namespace vnhost
