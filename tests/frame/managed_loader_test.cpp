// The managed loaders: the shared managed loader, the managed helpers' path rules and
// creation through the framework, and the shared-folder path provider.
#include "frame/managed_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/managed_helpers.h"
#include "frame/path_providers.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "frame/shared_managed_loader.h"
#include "framework_switches.h"
#include "loader_test_support.h"
#include "sibling_probe.h"

namespace {

using vntest::BinFolder;
using vntest::Wide;

// {8E2B6C41-3F7A-4D95-A1C8-5B0E9D27F463}, the path providers' unit.
constexpr GUID kPathProvidersUnit = {
    0x8E2B6C41, 0x3F7A, 0x4D95, {0xA1, 0xC8, 0x5B, 0x0E, 0x9D, 0x27, 0xF4, 0x63}};

class ManagedLoaderTest : public vntest::CoreBoundTest {};

TEST_F(ManagedLoaderTest, SharedLoaderIsKeptOnceObtainedAndAskedForWhileThereIsNone) {
  vntest::ConfigureCoreModule("ManagedLoader", "0");
  vnTal::CSharedManagedLoader shared;
  EXPECT_EQ(shared.Get(), nullptr);
  vntest::ConfigureCoreModule("ManagedLoader", "1");
  vnLib::IManagedLoader* loader = shared.Get();
  ASSERT_NE(loader, nullptr);
  vntest::ConfigureCoreModule("ManagedLoader", "0");
  EXPECT_EQ(shared.Get(), loader);
}

TEST_F(ManagedLoaderTest, ManagedDllHelperCreatesFromATrustedModuleOnly) {
  vntest::ScopedSettingsService service;
  vnSettings::CManagedSettingsManager6Helper helper;
  vnLib::IManagedLoader* loader = CTalInterfaceManagedLoader::GetSharedLoader();
  ASSERT_NE(loader, nullptr);
  CRefPtr<vnSettings::ISettingsManager6> manager;
  EXPECT_EQ(helper.CreateObject(loader, manager.Receive()), VN_E_FILE_REJECTED);
  vntest::Trust(BinFolder() / "vnSet.dll");
  EXPECT_EQ(helper.CreateObject(loader, manager.Receive()), VN_OK);
  EXPECT_TRUE(manager);

  EXPECT_EQ(helper.CreateObject(nullptr, manager.Receive()), VN_E_INVALIDARG);
  EXPECT_EQ(helper.CreateObject(loader, nullptr), VN_E_INVALIDARG);
  EXPECT_EQ(CTalInterfaceManagedLoader::CreateObject(manager.Receive(), loader, nullptr,
                                                     vnSettings::TALOBJECT_VNSETTINGSMGR,
                                                     vnSettings::IID_SettingsManager6),
            VN_E_INVALIDARG);
}

// A path provider that reports the folder each test sets, or fails.
struct FixedProvider {
  static inline std::u16string folder;
  static inline std::vector<uint32_t> offered;

  static bool GetPath(char16_t* buffer, uint32_t* bytes) {
    offered.push_back(*bytes);
    if (folder.empty()) return false;
    return vnLib::CopyToBuffer(folder.c_str(), buffer, bytes);
  }
};

using FixedPathHelper =
    CTalInterfaceManagedPathHelper<FixedProvider, vn::CTalInterfaceTrustedCacheMgdLoader,
                                   fixture::ISiblingProbe, fixture::kProbeObjectId,
                                   fixture::IID_SiblingProbe>;

TEST_F(ManagedLoaderTest, ManagedPathsAreOfferedOnceAndRefusedOver260Characters) {
  vnLib::IManagedLoader* loader = CTalInterfaceManagedLoader::GetSharedLoader();
  ASSERT_NE(loader, nullptr);
  const std::u16string name = u"Sibling.dll";  // 11 characters
  struct Case {
    size_t folderChars;  // 0: the provider fails
    VNRESULT expected;
  };
  const Case cases[] = {
      {0, VN_E_FILE_NOT_FOUND},
      {248, VN_E_FILE_NOT_FOUND},  // 260 with the separator: handed on, and missing
      {249, VN_E_FILE_REJECTED},
      {261, VN_E_FILE_NOT_FOUND},  // the folder itself does not fit the 522 bytes
  };
  for (const Case& c : cases) {
    FixedProvider::folder =
        c.folderChars == 0 ? u"" : u"/" + std::u16string(c.folderChars - 1, u'f');
    FixedProvider::offered.clear();
    CRefPtr<fixture::ISiblingProbe> probe;
    FixedPathHelper helper;
    EXPECT_EQ(helper.CreateObject(loader, probe.Receive(), name.c_str()), c.expected)
        << c.folderChars;
    EXPECT_EQ(FixedProvider::offered, std::vector<uint32_t>{522}) << c.folderChars;
  }
}

TEST_F(ManagedLoaderTest, ManagedPathHelperCreatesFromTheSharedFolder) {
  vntest::ConfigureCoreModule("SharedDirectory", BinFolder().string());
  vntest::Trust(BinFolder() / "FrameSiblingGood.dll");
  CTalInterfaceManagedPathHelper<XQShared::CXQSharedPathProvider,
                                 vn::CTalInterfaceTrustedCacheMgdLoader, fixture::ISiblingProbe,
                                 fixture::kProbeObjectId, fixture::IID_SiblingProbe>
      helper;
  CRefPtr<fixture::ISiblingProbe> probe;
  ASSERT_EQ(helper.CreateObject(CTalInterfaceManagedLoader::GetSharedLoader(), probe.Receive(),
                                u"FrameSiblingGood.dll"),
            VN_OK);
  EXPECT_EQ(probe->Answer(), fixture::kProbeAnswer);
}

TEST_F(ManagedLoaderTest, SharedPathProviderFallsBackToTheModuleFolder) {
  vntest::ScopedTraceSink traces;
  char16_t buffer[261];
  uint32_t bytes = sizeof(buffer);
  ASSERT_TRUE(XQShared::CXQSharedPathProvider::GetPath(buffer, &bytes));
  EXPECT_EQ(std::u16string(buffer), Wide(machineRoot() / "shared"));
  EXPECT_EQ(traces.Numbers(kPathProvidersUnit), std::vector<uint16_t>{10});

  vntest::ConfigureCoreModule("SharedDirectory", "");
  bytes = sizeof(buffer);
  ASSERT_TRUE(XQShared::CXQSharedPathProvider::GetPath(buffer, &bytes));
  EXPECT_EQ(std::u16string(buffer), Wide(BinFolder()));  // the test binary is this module

  uint32_t small = 4;
  EXPECT_FALSE(XQShared::CXQSharedPathProvider::GetPath(buffer, &small));
  EXPECT_EQ(small, (BinFolder().string().size() + 1) * 2);
}

}  // namespace
