// ratings_demo CONTENT-FOLDER runs the ratings-configuration worker twice against the
// stand-in ratings server on the loopback address, in the machine root that
// VN_MACHINE_ROOT names. The server serves the folder's files with guard files and
// signatures made on request by a signing chain of the test signing kit, and the worker
// proves them against that chain: the build's own trusted root has no private key to sign
// the demo's files with. Before the first run the demo switches the ratings feature on
// and stores the server and the config file's name and version, as the product's
// installer would. After each run it prints the states the job reported and the requests
// the server received. Exit status 0 when both runs ended done, 1 otherwise, 2 for bad
// arguments.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "IWorker.h"
#include "Include/qtSettingsHelper.h"
#include "frame/factory.h"
#include "frame/ref_ptr.h"
#include "framework/host/core/host_job.h"
#include "framework/host/core/settings_service.h"
#include "framework/vnVrTrst/trust_list.h"
#include "ratings_server.h"
#include "signed_folder.h"
#include "test_chain.h"
#include "vnLib/CoreApi.h"
#include "voradacomm/config_settings.h"
#include "voradacomm/vorada_upd_worker.h"
#include "winplat/text.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// The worker, proving files against the demo's signing chain.
class DemoWorker : public CVoradaUpdWorker {
 public:
  const gfs::TrustSettings* trust = nullptr;

 protected:
  const gfs::TrustSettings& TrustSettings() override { return *trust; }
};

// Seeds what the installer leaves for the worker; false when a value cannot be stored.
bool SeedSettings(const std::string& server) {
  CSettingsHelper settings;
  if (settings.Initialize() < 0) return false;
  CRefPtr<vnSettings::ISettings> feature;
  if (settings.CreateSettings(lumpath::kRatingsFeatureKey, feature.Receive()) < 0 ||
      feature->PutDword(u"Enabled", 1) < 0 || settings.PutSettings(feature.Get()) < 0) {
    return false;
  }
  const std::u16string address = winplat::Utf8ToWide(server);
  return settings.PutString(lumpath::kRatingsConfigKey, u"ServerIP", address.c_str()) >= 0 &&
         settings.PutString(lumpath::kRatingsConfigKey, u"ConfigFileName", u"qta_config.xml") >= 0 &&
         settings.PutString(lumpath::kRatingsConfigKey, u"ConfigVersion", u"0") >= 0;
}

// One run as the job manager runs it; true when it ended done.
bool RunOnce(int number, const gfs::TrustSettings& trust, ratingsserver::RatingsServer& server) {
  server.ClearRequests();
  CTalFactoryImpl<DemoWorker> factory;
  void* object = nullptr;
  if (factory.CreateInstance(&vnJobMgr::IID_Worker, &object) < 0) return false;
  auto* worker = static_cast<DemoWorker*>(static_cast<vnJobMgr::IWorker*>(object));
  worker->trust = &trust;
  vnhost::HostJob* job = vnhost::HostJob::Create(0);
  worker->Create(job);
  worker->Start();
  const std::optional<vnhost::JobState> final = job->WaitForFinalState(kPatience);
  worker->Stop();
  worker->Release();
  std::printf("run %d:", number);
  for (const vnhost::JobState& state : job->States()) {
    std::printf(" %s (0x%08X)", vnhost::JobStateName(state.state),
                static_cast<uint32_t>(state.result));
  }
  job->Release();
  const std::vector<ratingsserver::LoggedRequest> requests = server.Requests();
  std::printf("\n  %zu requests:\n", requests.size());
  for (const ratingsserver::LoggedRequest& request : requests) {
    std::printf("    %s %s\n", request.method.c_str(), request.target.c_str());
  }
  return final && final->state == vnJobMgr::kJobStateDone;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
    std::fprintf(stderr, "usage: ratings_demo CONTENT-FOLDER\n");
    return 2;
  }
  if (vnLib::LoadCoreModule() == nullptr) {
    std::fprintf(stderr, "ratings_demo: the core module cannot be loaded\n");
    return 1;
  }
  const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  vnhost::SettingsService settingsService;
  if (!vnvrtrst::TrustFile(bin / "vnSet.dll")) {
    std::fprintf(stderr, "ratings_demo: vnSet.dll cannot be trusted\n");
    return 1;
  }
  const testpki::ChainNames names = filetrust_test::testChainNames();
  const testpki::Chain chain = testpki::makeChain(names);
  const gfs::TrustSettings trust = filetrust_test::trustSettingsFor(names, chain.root);
  ratingsserver::RatingsServer server;
  const ratingsserver::SignedFolder folder(server, argv[1], names, chain);
  if (!SeedSettings(server.address())) {
    std::fprintf(stderr, "ratings_demo: the settings cannot be seeded\n");
    return 1;
  }
  std::printf("stand-in ratings server at %s serving %s\n", server.address().c_str(), argv[1]);
  const bool first = RunOnce(1, trust, server);
  const bool second = RunOnce(2, trust, server);
  return first && second ? 0 : 1;
}
