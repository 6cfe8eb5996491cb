// The trusted-cache loader: a sibling loads only when the framework's verifier, set up
// from vnVrTrst.dll of the framework folder, answers that it is trusted.
#include "frame/trusted_cache_loader.h"

#include <gtest/gtest.h>

#include <optional>

#include "frame/ref_ptr.h"
#include "framework/vnVrTrst/answer_switches.h"
#include "framework_switches.h"
#include "loader_test_support.h"
#include "sibling_probe.h"

namespace {

using vntest::BinFolder;
using vntest::Wide;

const std::filesystem::path& GoodSibling() {
  static const std::filesystem::path path = BinFolder() / "FrameSiblingGood.dll";
  return path;
}

class TrustedLoaderTest : public vntest::CoreBoundTest {
 protected:
  VNRESULT LoadGoodSibling(vn::CTalInterfaceTrustedCacheLoader& loader) {
    return loader.Load(Wide(GoodSibling()).c_str());
  }
};

TEST_F(TrustedLoaderTest, LoadsOnlyASiblingTheVerifierTrusts) {
  vn::CTalInterfaceTrustedCacheLoader refused;
  EXPECT_EQ(LoadGoodSibling(refused), VN_E_FILE_REJECTED);
  EXPECT_FALSE(refused.IsLoaded());

  vntest::Trust(GoodSibling());
  vn::CTalInterfaceTrustedCacheLoader loader;
  ASSERT_EQ(LoadGoodSibling(loader), VN_OK);
  CRefPtr<fixture::ISiblingProbe> probe;
  ASSERT_EQ(
      loader.CreateObject(probe.ReceiveAny(), fixture::kProbeObjectId, fixture::IID_SiblingProbe),
      VN_OK);
  EXPECT_EQ(probe->Answer(), fixture::kProbeAnswer);
}

// Any answer but "trusted", and a verifier that is not ready, refuse a listed sibling.
TEST_F(TrustedLoaderTest, EveryOtherAnswerRefusesTheSibling) {
  vntest::Trust(GoodSibling());
  struct Case {
    const char* operation;
    uint32_t answer;
  };
  const Case cases[] = {
      {"VerifyFileTrust", vnVerifyTrust::kFileNotTrusted},
      {"VerifyFileTrust", vnVerifyTrust::kFileUnreadable},
      {"VerifyFileTrust", 1},
      {"Initialize", 0},
  };
  for (const Case& c : cases) {
    vnvrtrst::ClearAnswerSwitches();
    vnvrtrst::SwitchAnswer(c.operation, c.answer);
    vn::CTalInterfaceTrustedCacheLoader loader;
    EXPECT_EQ(LoadGoodSibling(loader), VN_E_FILE_REJECTED) << c.operation << " " << c.answer;
  }
}

TEST_F(TrustedLoaderTest, WithoutAVerifierExistingFilesAreRefusedAndMissingOnesNotFound) {
  vntest::Trust(GoodSibling());
  const std::filesystem::path emptyFolder = winplat::MachineFolder("no-framework");
  vntest::ConfigureCoreModule("FrameworkDirectory", emptyFolder.string());
  vn::CTalInterfaceTrustedCacheLoader loader;
  EXPECT_EQ(loader.Load(Wide(machineRoot() / "missing.dll").c_str()), VN_E_FILE_NOT_FOUND);
  EXPECT_EQ(LoadGoodSibling(loader), VN_E_FILE_REJECTED);

  // The set-up is tried again at the next check.
  vntest::ConfigureCoreModule("FrameworkDirectory", BinFolder().string());
  EXPECT_EQ(LoadGoodSibling(loader), VN_OK);
}

}  // namespace
