// The rules package manager: its input checks, compiling with the rule counts, packages,
// loading, and the named objects it shares with the product's other processes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mspack.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "core_module.h"
#include "machine_root.h"
#include "polling.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules/packages/gkrx_config.h"
#include "rules_io_support.h"
#include "winplat/handles.h"
#include "winplat/sync.h"
#include "winplat/text.h"

namespace rules {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FileBytes;
using testing::RuleFilePaths;
using testing::SampleDefinitions;
using testing::WriteFileBytes;
using vntest::ChildChannel;
using vntest::ChildProcess;
using vntest::kPatience;
constexpr char kFreshProcessVariable[] = "VN_TEST_RULE_COUNTS_PROCESS";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::u16string Wide(const fs::path& path) { return winplat::Utf8ToWide(path.string()); }

// How many times `tag` stands in the file at `path`.
uint32_t TagCount(const fs::path& path, const std::string& tag) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t count = 0;
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) ++count;
  return count;
}

// The rules file that compiling the sample definitions gives, written to `path`.
void WriteSampleRulesFile(const fs::path& path) {
  testing::ConfigurationPtr configuration = testing::NewConfiguration();
  IndicatorsData indicators;
  ASSERT_TRUE(ReadRuleFiles(RuleFilePaths(SampleDefinitions()), *configuration, indicators, {}));
  MemoryFile file;
  ASSERT_TRUE(WriteRulesStream(*configuration, indicators, file));
  ASSERT_TRUE(file.SaveFile(path.string()));
}

// Each test has its own machine root with the announcement event that another part of the
// product creates, and the core module bound for the framework's kernel objects.
class PackageManagerTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vntest::BindCoreModule());
    announcement_ = CreateEventW(nullptr, TRUE, FALSE, u"NewGKRXConfig");
    ASSERT_NE(announcement_, nullptr);
  }

  void TearDown() override {
    if (announcement_ != nullptr) CloseHandle(announcement_);
  }

  fs::path Path(const std::string& relative) const { return machineRoot() / relative; }

  // A package manager that Init has set up.
  std::unique_ptr<GKRXConfig> NewManager() {
    auto manager = std::make_unique<GKRXConfig>();
    EXPECT_EQ(manager->Init(), S_OK);
    return manager;
  }

  HANDLE announcement_ = nullptr;
};

TEST_F(PackageManagerTest, InitNeedsTheAnnouncementEvent) {
  EXPECT_EQ(GKRXConfig().Init(), S_OK);
  CloseHandle(announcement_);
  announcement_ = nullptr;
  EXPECT_EQ(GKRXConfig().Init(), E_FAIL);
}

TEST_F(PackageManagerTest, InputChecksStateTheirReasonAndTouchNothing) {
  fs::create_directories(Path("out"));
  fs::create_directories(Path("partial"));
  fs::copy(SampleDefinitions(), Path("partial"), fs::copy_options::recursive);
  fs::remove(Path("partial/PopularSites.xml"));
  WriteFileBytes(Path("plain-file"), Bytes("a file"));
  const std::u16string missingFolder = Wide(Path("absent"));
  const std::u16string fileFolder = Wide(Path("plain-file"));
  const struct {
    std::optional<std::u16string> input;
    std::u16string outputName;
    std::u16string text;
  } cases[] = {
      {std::nullopt, u"rules.out", u"Missing or empty input directory"},
      {u"", u"rules.out", u"Missing or empty input directory"},
      {Wide(SampleDefinitions()), u"", u"Missing or empty output directory"},
      {missingFolder, u"rules.out", u"Directory does not exist: " + missingFolder},
      {fileFolder, u"rules.out", u"Directory does not exist: " + fileFolder},
      {Wide(Path("partial")), u"rules.out", u"Missing file PopularSites.xml"},
  };
  std::unique_ptr<GKRXConfig> manager = NewManager();
  const std::u16string output = Wide(Path("out"));
  for (const auto& c : cases) {
    const std::string label = winplat::WideToUtf8(c.text);
    const char16_t* input = c.input ? c.input->c_str() : nullptr;
    WriteFileBytes(Path("out/rules.out"), Bytes("earlier output"));
    std::u16string compileText = u"untouched";
    EXPECT_FALSE(manager->Compile(input, output.c_str(), c.outputName.c_str(), compileText, -1, 20))
        << label;
    EXPECT_EQ(compileText, c.text);
    std::u16string packageText = u"untouched";
    EXPECT_FALSE(
        manager->CreateGKRXPackage(input, output.c_str(), c.outputName.c_str(), packageText))
        << label;
    EXPECT_EQ(packageText, c.text);
    EXPECT_EQ(FileBytes(Path("out/rules.out")), Bytes("earlier output")) << label;
    EXPECT_FALSE(fs::exists(Path("out/packed2.dat"))) << label;
  }
}

TEST_F(PackageManagerTest, CompileWritesTheRulesFileOfTheFolder) {
  WriteSampleRulesFile(Path("expected.dat"));
  fs::create_directories(Path("out"));
  std::unique_ptr<GKRXConfig> manager = NewManager();
  std::u16string text;
  ASSERT_TRUE(manager->Compile(Wide(SampleDefinitions()).c_str(), Wide(Path("out")).c_str(),
                               u"hppw.dat", text, -1, 20));
  EXPECT_EQ(FileBytes(Path("out/hppw.dat")), FileBytes(Path("expected.dat")));

  const fs::path previous = fs::current_path();
  fs::current_path(SampleDefinitions());
  EXPECT_TRUE(NewManager()->Compile(u".", Wide(Path("out")).c_str(), u"here.dat", text, -1, 20));
  fs::current_path(previous);
  EXPECT_EQ(FileBytes(Path("out/here.dat")), FileBytes(Path("expected.dat")));
}

TEST_F(PackageManagerTest, RuleCountsSurviveAFailedCompile) {
  const fs::path identifiers = SampleDefinitions() / "Identifiers.xml";
  const uint32_t urls = TagCount(identifiers, "<URL>");
  const uint32_t hostnames = TagCount(identifiers, "<Hostname>");
  ASSERT_GT(urls, 1u);
  ASSERT_GT(hostnames, 1u);
  fs::create_directories(Path("out"));
  fs::create_directories(Path("one-url"));
  fs::copy(SampleDefinitions(), Path("one-url"), fs::copy_options::recursive);
  WriteFileBytes(Path("one-url/Identifiers.xml"),
                 Bytes("<Identifiers>\r\n<URL>http://one.example/</URL>\r\n</Identifiers>\r\n"));

  std::unique_ptr<GKRXConfig> manager = NewManager();
  std::u16string text;
  ASSERT_TRUE(manager->Compile(Wide(SampleDefinitions()).c_str(), Wide(Path("out")).c_str(),
                               u"hppw.dat", text, -1, 20));
  // The folder reads, but its rules file cannot be written.
  EXPECT_FALSE(NewManager()->Compile(Wide(Path("one-url")).c_str(), Wide(Path("absent")).c_str(),
                                     u"hppw.dat", text, -1, 20));
  uint32_t urlRules = 0;
  uint32_t hostnameRules = 0;
  EXPECT_TRUE(GKRXConfig().GetCounts(urlRules, hostnameRules));
  EXPECT_EQ(urlRules, urls);
  EXPECT_EQ(hostnameRules, hostnames);
}

// Compiles, then runs itself in a new process of this test binary, where it finds the
// counts at zero.
TEST_F(PackageManagerTest, RuleCountsStartAtZeroInANewProcess) {
  uint32_t urlRules = 1;
  uint32_t hostnameRules = 1;
  if (std::getenv(kFreshProcessVariable) != nullptr) {
    EXPECT_TRUE(GKRXConfig().GetCounts(urlRules, hostnameRules));
    EXPECT_EQ(urlRules, 0u);
    EXPECT_EQ(hostnameRules, 0u);
    return;
  }
  fs::create_directories(Path("out"));
  std::u16string text;
  ASSERT_TRUE(NewManager()->Compile(Wide(SampleDefinitions()).c_str(), Wide(Path("out")).c_str(),
                                    u"hppw.dat", text, -1, 20));
  ASSERT_TRUE(GKRXConfig().GetCounts(urlRules, hostnameRules));
  ASSERT_GT(urlRules + hostnameRules, 0u);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command =
      std::string(kFreshProcessVariable) + "=1 " + vntest::BoundedCommand() + "'" + self +
      "' --gtest_filter=PackageManagerTest.RuleCountsStartAtZeroInANewProcess 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> run(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_NE(run, nullptr);
  std::string output;
  char line[512];
  while (std::fgets(line, sizeof line, run.get()) != nullptr) output += line;
  EXPECT_EQ(::pclose(run.release()), 0) << output;
  EXPECT_THAT(output, ::testing::HasSubstr("[  PASSED  ] 1 test."));
}

TEST_F(PackageManagerTest, PackageIsOneMszipCabinetThatLoadsAsTheCompiledFolder) {
  WriteSampleRulesFile(Path("expected.dat"));
  fs::create_directories(Path("out"));
  std::u16string text;
  ASSERT_TRUE(NewManager()->CreateGKRXPackage(Wide(SampleDefinitions()).c_str(),
                                              Wide(Path("out")).c_str(), u"rules.zip", text));
  EXPECT_FALSE(fs::exists(Path("out/packed2.dat")));

  const fs::path package = Path("out/rules.zip");
  const std::vector<uint8_t> bytes = FileBytes(package);
  ASSERT_GE(bytes.size(), 36u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MSCF");
  EXPECT_EQ(bytes[32], 0x45);
  EXPECT_EQ(bytes[33], 0x30);
  mscab_decompressor* reader = mspack_create_cab_decompressor(nullptr);
  ASSERT_NE(reader, nullptr);
  mscabd_cabinet* cabinet = reader->open(reader, package.c_str());
  ASSERT_NE(cabinet, nullptr);
  EXPECT_EQ(cabinet->set_id, 12357);
  ASSERT_NE(cabinet->folders, nullptr);
  EXPECT_EQ(cabinet->folders->next, nullptr);
  EXPECT_EQ(MSCABD_COMP_METHOD(cabinet->folders->comp_type), MSCAB_COMP_MSZIP);
  ASSERT_NE(cabinet->files, nullptr);
  EXPECT_STREQ(cabinet->files->filename, "packed2.dat");
  EXPECT_EQ(cabinet->files->next, nullptr);
  reader->close(reader, cabinet);
  mspack_destroy_cab_decompressor(reader);
  if (::access("/usr/bin/gcab", X_OK) == 0) {
    std::unique_ptr<FILE, int (*)(FILE*)> listing(
        ::popen(("/usr/bin/gcab -t '" + package.string() + "'").c_str(), "r"), ::pclose);
    ASSERT_NE(listing, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, listing.get()), nullptr);
    EXPECT_STREQ(line, "packed2.dat\n");
  }

  std::unique_ptr<GKRXConfig> loader = NewManager();
  ASSERT_TRUE(loader->Load(Wide(package).c_str(), text, -1, 20));
  ASSERT_TRUE(loader->SaveBinary(Wide(Path("out")).c_str(), u"loaded.dat", text));
  EXPECT_EQ(FileBytes(Path("out/loaded.dat")), FileBytes(Path("expected.dat")));
}

TEST_F(PackageManagerTest, PackageAndLoadFailuresAreStated) {
  fs::create_directories(Path("out"));
  const std::u16string samples = Wide(SampleDefinitions());
  const std::u16string output = Wide(Path("out"));
  std::unique_ptr<GKRXConfig> manager = NewManager();
  std::u16string text;
  EXPECT_FALSE(manager->CreateGKRXPackage(samples.c_str(), output.c_str(), u"packed2.dat", text));
  EXPECT_EQ(text, u"CreateGKRXPackage: Cannot create CAB file");
  EXPECT_FALSE(fs::exists(Path("out/packed2.dat")));

  text.clear();
  const std::u16string overLong(300, u'n');
  EXPECT_FALSE(manager->CreateGKRXPackage(samples.c_str(), output.c_str(), overLong.c_str(), text));
  EXPECT_EQ(text, u"CreateGKRXPackage: Cannot create CAB file");
  EXPECT_TRUE(fs::exists(Path("out/packed2.dat")));

  text.clear();
  EXPECT_FALSE(manager->Load(Wide(Path("out/absent.zip")).c_str(), text, -1, 20));
  EXPECT_EQ(text, u"Could not load file.");
}

TEST_F(PackageManagerTest, PulseWakesAWaitingProcessAndLeavesTheEventUnset) {
  ChildProcess waiter([](ChildChannel& channel) {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"NewGKRXConfig");
    if (event == nullptr) return 1;
    const DWORD waited = WaitForSingleObject(event, vntest::kPatienceMs);
    channel.Report(waited == WAIT_OBJECT_0 ? "woke" : "timeout");
    return 0;
  });
  std::unique_ptr<GKRXConfig> manager = NewManager();
  ASSERT_TRUE(vntest::WaitForWaiters(announcement_, 1));
  manager->Pulse();
  EXPECT_EQ(waiter.NextReport(kPatience), "woke");
  EXPECT_EQ(WaitForSingleObject(announcement_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(waiter.Join(), 0);
}

// A child that takes "LockGKRXConfig", reports "held", lets it go on "release" (reporting
// "released"), and ends on "end".
int HoldLockUntilTold(ChildChannel& channel) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"LockGKRXConfig");
  if (mutex == nullptr) return 1;
  channel.Report("held");
  if (channel.WaitForCommand() != "release" || !ReleaseMutex(mutex)) return 2;
  channel.Report("released");
  return channel.WaitForCommand() == "end" ? 0 : 3;
}

// A child that, on "try", reports whether it could take "LockGKRXConfig" at once.
int TryLockWhenTold(ChildChannel& channel) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"LockGKRXConfig");
  if (mutex == nullptr) return 1;
  channel.Report("ready");
  while (channel.WaitForCommand() == "try") {
    const DWORD waited = WaitForSingleObject(mutex, 0);
    channel.Report(waited == WAIT_OBJECT_0 ? "took" : "busy");
    if (waited == WAIT_OBJECT_0) ReleaseMutex(mutex);
  }
  return 0;
}

TEST_F(PackageManagerTest, LockGivesUpOnAbortAndIsTakenOnceTheHolderLetsGo) {
  ChildProcess holder(HoldLockUntilTold);
  ASSERT_EQ(holder.NextReport(kPatience), "held");
  HANDLE abort = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(abort, nullptr);
  GKRXConfig manager;

  auto waiting = std::async(std::launch::async, [&] { return manager.Lock(abort, true); });
  EXPECT_EQ(waiting.wait_for(700ms), std::future_status::timeout);
  const auto aborted = std::chrono::steady_clock::now();
  SetEvent(abort);
  ASSERT_EQ(waiting.wait_for(kPatience), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
  EXPECT_LT(std::chrono::steady_clock::now() - aborted, 1s);

  // Already aborted: the first slice on the held mutex is the only wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(manager.Lock(abort, true));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

  // With the abort handle still set Lock makes one try on the mutex, so success shows it
  // was taken at the first try.
  holder.Send("release");
  ASSERT_EQ(holder.NextReport(kPatience), "released");
  EXPECT_TRUE(manager.Lock(abort, true));
  EXPECT_TRUE(manager.Lock(abort, false));
  holder.Send("end");
  EXPECT_EQ(holder.Join(), 0);
  CloseHandle(abort);
}

TEST_F(PackageManagerTest, LockGivenBackIsFreeForAnotherProcessAtOnce) {
  ChildProcess other(TryLockWhenTold);
  ASSERT_EQ(other.NextReport(kPatience), "ready");
  HANDLE abort = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  GKRXConfig manager;
  ASSERT_TRUE(manager.Lock(abort, true));
  other.Send("try");
  EXPECT_EQ(other.NextReport(kPatience), "busy");
  ASSERT_TRUE(manager.Lock(abort, false));
  other.Send("try");
  EXPECT_EQ(other.NextReport(kPatience), "took");
  other.Send("end");
  EXPECT_EQ(other.Join(), 0);

  // Without the framework's security attributes nothing is taken.
  fs::create_directories(Path("framework"));
  WriteFileBytes(Path("framework/vnLib.conf"), Bytes("SecurityAttributes = 0\n"));
  EXPECT_FALSE(manager.Lock(abort, true));
  CloseHandle(abort);
}

}  // namespace
}  // namespace rules
