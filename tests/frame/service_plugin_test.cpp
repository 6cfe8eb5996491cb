// The service plug-in as the host drives it: created through the module's factory,
// started and stopped, with the revocation-provider registration it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IServicePlugin.h"
#include "ITalFactory.h"
#include "bin_folder.h"
#include "framework_switches.h"
#include "machine_root.h"
#include "winplat/crypt_oid.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"
#include "winplat/text.h"

namespace {

using GetFactoryProc = VNRESULT (*)(const _TALGUID*, ITalFactory2**);
namespace fs = std::filesystem;

constexpr char kRevocation[] = "CertDllVerifyRevocation";

std::u16string Wide(const fs::path& path) { return winplat::Utf8ToWide(path.string()); }

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "";
}

// The default providers of the revocation function, in order.
std::vector<std::u16string> Providers() {
  const HCRYPTOIDFUNCSET set = CryptInitOIDFunctionSet(kRevocation, 0);
  DWORD length = 0;
  if (!CryptGetDefaultOIDDllList(set, X509_ASN_ENCODING, nullptr, &length) || length == 0) return {};
  std::vector<WCHAR> list(length);
  CryptGetDefaultOIDDllList(set, X509_ASN_ENCODING, list.data(), &length);
  std::vector<std::u16string> paths;
  for (const WCHAR* entry = list.data(); *entry != u'\0'; entry += paths.back().size() + 1) {
    paths.emplace_back(entry);
  }
  return paths;
}

class ServicePlugin : public vntest::MachineRootTest {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA((vntest::BinFolder() / "qtSvcPlg.dll").c_str(), nullptr, 0);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    const auto getFactory = reinterpret_cast<GetFactoryProc>(GetProcAddress(module_, "GetFactory"));
    ASSERT_NE(getFactory, nullptr);
    ITalFactory2* factory = nullptr;
    ASSERT_EQ(getFactory(&vnService::IID_ServicePlugin, &factory), VN_OK);
    EXPECT_EQ(factory->CreateInstance(&vnService::IID_ServicePlugin,
                                      reinterpret_cast<void**>(&plugin_)),
              VN_OK);
    factory->Release();
    ASSERT_NE(plugin_, nullptr);
  }
  void TearDown() override {
    if (plugin_ != nullptr) plugin_->Release();
    if (module_ != nullptr) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  vnService::IServicePlugin* plugin_ = nullptr;
};

TEST_F(ServicePlugin, RegistersTheAddInFirstAndRemovesOnlyStaleEntriesOfIt) {
  const fs::path addIn = machineRoot() / "install" / "qtIEPlg.dll";
  const fs::path old = machineRoot() / "old" / "qtIEPlg.dll";
  Touch(addIn);
  Touch(old);
  const std::vector<std::u16string> before = {
      Wide(machineRoot() / "other.dll"), Wide(machineRoot() / "gone" / "qtIEPlg.dll"), Wide(old),
      Wide(machineRoot() / "lost" / "QTIEPLG.DLL")};
  for (const std::u16string& path : before) {
    ASSERT_TRUE(CryptRegisterDefaultOIDFunction(X509_ASN_ENCODING, kRevocation,
                                                CRYPT_REGISTER_LAST_INDEX, path.c_str()));
  }
  ASSERT_EQ(plugin_->Start(0), S_OK);
  EXPECT_EQ(Providers(), (std::vector<std::u16string>{Wide(addIn), before[0], before[2], before[3]}));
  EXPECT_EQ(plugin_->Start(0), S_OK);  // one thread; the entry is kept
  EXPECT_EQ(Providers(), (std::vector<std::u16string>{Wide(addIn), before[0], before[2], before[3]}));
  EXPECT_EQ(plugin_->Stop(0), S_OK);
  EXPECT_EQ(Providers(), (std::vector<std::u16string>{before[0], before[2], before[3]}));
  EXPECT_EQ(plugin_->Shutdown(), S_OK);  // a stop without a thread
}

TEST_F(ServicePlugin, AMissingAddInIsNotRegistered) {
  ASSERT_EQ(plugin_->Start(0), S_OK);
  EXPECT_TRUE(Providers().empty());
  EXPECT_EQ(plugin_->Stop(0), S_OK);
}

TEST_F(ServicePlugin, AThreadThatDidNotStartIsTriedAgain) {
  Touch(machineRoot() / "install" / "qtIEPlg.dll");
  vntest::ConfigureCoreModule("Threads", "0");
  EXPECT_EQ(plugin_->Start(0), HRESULT_FROM_WIN32(ERROR_NO_SYSTEM_RESOURCES));
  EXPECT_TRUE(Providers().empty());
  vntest::ConfigureCoreModule("Threads", "1");
  EXPECT_EQ(plugin_->Start(0), S_OK);
  EXPECT_EQ(Providers().size(), 1u);
  EXPECT_EQ(plugin_->Stop(0), S_OK);
}

}  // namespace
