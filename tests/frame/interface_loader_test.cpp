// The plain component loader and the DLL helper's path rules, over the sibling fixtures.
#include "frame/interface_loader.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

#include "frame/interface_helpers.h"
#include "frame/ref_ptr.h"
#include "loader_test_support.h"
#include "sibling_probe.h"
#include "vnLib/Paths.h"

namespace {

using vntest::BinFolder;
using vntest::Wide;

// True while the module file is mapped into the process.
bool IsMapped(const std::filesystem::path& module) {
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

class InterfaceLoaderTest : public vntest::CoreBoundTest {};

TEST_F(InterfaceLoaderTest, LoadsASiblingOnceAndCreatesItsObjects) {
  CTalInterfaceLoader loader;
  ASSERT_EQ(loader.Load(Wide(BinFolder() / "FrameSiblingGood.dll").c_str()), VN_OK);
  // Once loaded, the loader keeps its module whatever it is asked to load next.
  EXPECT_EQ(loader.Load(Wide(machineRoot() / "missing.dll").c_str()), VN_OK);

  CRefPtr<fixture::ISiblingProbe> probe;
  ASSERT_EQ(
      loader.CreateObject(probe.ReceiveAny(), fixture::kProbeObjectId, fixture::IID_SiblingProbe),
      VN_OK);
  EXPECT_EQ(probe->Answer(), fixture::kProbeAnswer);
  void* other = &probe;
  EXPECT_EQ(loader.CreateObject(&other, fixture::kNullFactoryObjectId, fixture::IID_SiblingProbe),
            VN_E_INVALIDARG);  // the sibling's own answer to an ID it does not know
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(loader.CreateObject(nullptr, fixture::kProbeObjectId, fixture::IID_SiblingProbe),
            VN_E_INVALIDARG);
}

TEST_F(InterfaceLoaderTest, RefusesPathsItCannotLoad) {
  const std::filesystem::path notAModule = machineRoot() / "notes.dll";
  std::ofstream(notAModule) << "text";
  struct Case {
    std::u16string path;
    VNRESULT expected;
  };
  const Case cases[] = {
      {u"FrameSiblingGood.dll", VN_E_FILE_REJECTED},  // relative: found by a search
      {u"./FrameSiblingGood.dll", VN_E_FILE_REJECTED},
      {Wide(machineRoot() / "missing.dll"), VN_E_FILE_NOT_FOUND},
      {Wide(notAModule), VN_E_FILE_NOT_FOUND},
      {Wide(BinFolder() / "FrameSiblingNoCount.dll"), VN_E_NO_EXPORTS},
  };
  for (const Case& c : cases) {
    CTalInterfaceLoader loader;
    EXPECT_EQ(loader.Load(c.path.c_str()), c.expected) << winplat::WideToUtf8(c.path);
    EXPECT_FALSE(loader.IsLoaded());
    void* object = nullptr;
    EXPECT_EQ(loader.CreateObject(&object, fixture::kProbeObjectId, fixture::IID_SiblingProbe),
              VN_E_INVALIDARG);
  }
  EXPECT_FALSE(IsMapped(BinFolder() / "FrameSiblingNoCount.dll"));
  CTalInterfaceLoader loader;
  EXPECT_EQ(loader.Load(nullptr), VN_E_INVALIDARG);
}

TEST_F(InterfaceLoaderTest, AFactoryThatIsMissingOrFailsFailsTheCreation) {
  CTalInterfaceLoader loader;
  ASSERT_EQ(loader.Load(Wide(BinFolder() / "FrameSiblingBrokenFactory.dll").c_str()), VN_OK);
  void* object = nullptr;
  // GetFactory succeeds but hands out no factory.
  EXPECT_EQ(loader.CreateObject(&object, fixture::kNullFactoryObjectId, fixture::IID_SiblingProbe),
            VN_E_FAIL);
  EXPECT_EQ(loader.CreateObject(&object, fixture::kProbeObjectId, fixture::IID_SiblingProbe),
            fixture::kBrokenFactoryResult);
  EXPECT_EQ(object, nullptr);
}

// A loader that records the paths it is asked to verify and refuses them.
class CRecordingLoader : public CTalInterfaceLoader {
 public:
  static constexpr VNRESULT kRefused = VN_E_ACCESSDENIED;
  std::vector<std::u16string> verified;

 protected:
  VNRESULT VerifyFile(const char16_t* path) override {
    verified.emplace_back(path);
    return kRefused;
  }
};

// A path provider whose folder and failures each test sets.
struct ScriptedProvider {
  static inline std::u16string folder;
  static inline bool failAlways = false;
  static inline bool reportSize = true;
  static inline std::vector<uint32_t> offered;

  static bool GetPath(char16_t* buffer, uint32_t* bytes) {
    offered.push_back(*bytes);
    const uint32_t needed = static_cast<uint32_t>((folder.size() + 1) * sizeof(char16_t));
    if (failAlways || *bytes < needed) {
      if (reportSize) *bytes = needed;
      return false;
    }
    folder.copy(buffer, folder.size());
    buffer[folder.size()] = u'\0';
    return true;
  }
};

constexpr char16_t kSiblingName[] = u"Sibling.dll";
using ScriptedHelper =
    CTalInterfaceDLLHelper<kSiblingName, ScriptedProvider, CRecordingLoader, fixture::ISiblingProbe,
                           fixture::kProbeObjectId, fixture::IID_SiblingProbe>;

TEST_F(InterfaceLoaderTest, DllHelperAsksAgainForAFolderOverTheFirstBuffer) {
  struct Case {
    size_t folderChars;
    bool failAlways;
    bool reportSize;
    VNRESULT expected;
    std::vector<uint32_t> offered;
  };
  const Case cases[] = {
      {40, false, true, CRecordingLoader::kRefused, {522}},
      {299, false, true, CRecordingLoader::kRefused, {522, 600}},  // 600 bytes with the zero
      {299, true, true, VN_E_FAIL, {522, 600}},
      {40, true, false, VN_E_FILE_NOT_FOUND, {522}},  // no folder at all
      {299, true, false, VN_E_FILE_NOT_FOUND, {522}},
  };
  for (const Case& c : cases) {
    ScriptedProvider::folder = u"/" + std::u16string(c.folderChars - 1, u'f');
    ScriptedProvider::failAlways = c.failAlways;
    ScriptedProvider::reportSize = c.reportSize;
    ScriptedProvider::offered.clear();
    ScriptedHelper helper;
    EXPECT_EQ(helper.Load(), c.expected) << c.folderChars;
    EXPECT_EQ(ScriptedProvider::offered, c.offered) << c.folderChars;
    if (c.expected == CRecordingLoader::kRefused) {
      EXPECT_EQ(helper.verified,
                std::vector<std::u16string>{ScriptedProvider::folder + u"/" + kSiblingName});
    }
  }
}

constexpr char16_t kGoodSiblingName[] = u"FrameSiblingGood.dll";

TEST_F(InterfaceLoaderTest, DllHelperLoadsItsModuleFromTheFrameworkFolder) {
  CTalInterfaceDLLHelper<kGoodSiblingName, vnTal::CVNPathProvider, CTalInterfaceLoader,
                         fixture::ISiblingProbe, fixture::kProbeObjectId, fixture::IID_SiblingProbe>
      helper;
  ASSERT_EQ(helper.Load(), VN_OK);
  CRefPtr<fixture::ISiblingProbe> probe;
  ASSERT_EQ(helper.CreateObject(probe.Receive()), VN_OK);
  EXPECT_EQ(probe->Answer(), fixture::kProbeAnswer);
}

}  // namespace
