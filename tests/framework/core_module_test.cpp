// The vnLib:: classes over the core module vnLib.dll: binding, path macros and paths,
// buffer size rules, named objects, threads, the job queue, values and the managed loader.
#include "core_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "framework/host/core/settings_service.h"
#include "framework/vnVrTrst/trust_list.h"
#include "framework_switches.h"
#include "interface_ref.h"
#include "machine_root.h"
#include "polling.h"
#include "vnLib/CriticalSection.h"
#include "vnLib/JobQueue.h"
#include "vnLib/Paths.h"
#include "vnLib/RegistryKey.h"
#include "vnLib/SyncObjects.h"
#include "vnLib/System.h"
#include "vnLib/Thread.h"
#include "vnLib/Values.h"
#include "vnSettings/ISettingsManager.h"
#include "winplat/registry.h"
#include "winplat/winplat.h"

namespace {

using namespace std::chrono_literals;
using vntest::kPatienceMs;
using vntest::WaitUntil;

std::u16string Wide(const std::filesystem::path& path) {
  return winplat::Utf8ToWide(path.string());
}

class CoreModuleTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override { ASSERT_TRUE(vntest::BindCoreModule()); }
};

TEST_F(CoreModuleTest, BindingRefusesATableThatLacksAnOrdinalAndKeepsTheBoundOne) {
  for (const char16_t* name : {u"vnSet.dll", u"PartialCore.dll"}) {
    HMODULE module = LoadLibraryExW(name, nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(vnLib::BindCoreApi(module)) << winplat::WideToUtf8(name);
    FreeLibrary(module);
  }
  EXPECT_FALSE(vnLib::BindCoreApi(nullptr));
  std::u16string folder;
  EXPECT_TRUE(vnLib::ExpandPathMacros(u"%INSTALLDIR%", folder));  // still bound to vnLib.dll
}

TEST_F(CoreModuleTest, PathMacrosNameFoldersUnderTheMachineRoot) {
  struct Case {
    const char16_t* text;
    std::filesystem::path expected;
  };
  const Case defaults[] = {
      {u"%INSTALLDIR%", machineRoot() / "install"},
      {u"%appdata%", machineRoot() / "appdata"},
      {u"%QTADataDir%", machineRoot() / "data"},
      {u"%WEBPROTECTIONDEFS%\\QtaDefs.qtz", machineRoot() / "defs\\QtaDefs.qtz"},
      {u"%INSTALLCACHEDIR%", machineRoot() / "installcache/00000000/cache"},
      {u"%MUIDIR%", machineRoot() / "install/mui"},
      {u"no macro", "no macro"},
  };
  for (const Case& c : defaults) {
    std::u16string expanded;
    EXPECT_TRUE(vnLib::ExpandPathMacros(c.text, expanded)) << winplat::WideToUtf8(c.text);
    EXPECT_EQ(expanded, Wide(c.expected));
  }

  vntest::ConfigureCoreModule("INSTALLDIR", "/opt/product/");
  vntest::ConfigureCoreModule("appdata", "users/me");
  vntest::ConfigureCoreModule("QTADataDir", "");
  std::u16string expanded;
  EXPECT_TRUE(vnLib::ExpandPathMacros(u"%INSTALLDIR%", expanded));
  EXPECT_EQ(expanded, u"/opt/product");  // no trailing separator
  EXPECT_TRUE(vnLib::ExpandPathMacros(u"%APPDATA%", expanded));
  EXPECT_EQ(expanded, Wide(machineRoot() / "users/me"));
  expanded = u"kept";
  EXPECT_FALSE(vnLib::ExpandPathMacros(u"%QTADataDir%", expanded));  // set empty
  EXPECT_FALSE(vnLib::ExpandPathMacros(u"%WINDIR%", expanded));      // unknown
  EXPECT_EQ(expanded, u"kept");
}

TEST_F(CoreModuleTest, AppendPathPartJoinsFileAndRegistryPaths) {
  struct Case {
    std::u16string base;
    const char16_t* part;
    std::u16string joined;
  };
  const Case cases[] = {
      {u"/opt/install", u"qtIEPlg.dll", u"/opt/install/qtIEPlg.dll"},
      {u"/opt/install/", u"\\content\\overlay.xul", u"/opt/install/content/overlay.xul"},
      {u"SOFTWARE\\Taldric\\QTA", u"Browser Framework",
       u"SOFTWARE\\Taldric\\QTA\\Browser Framework"},
      {u"SOFTWARE\\", u"\\RNE", u"SOFTWARE\\RNE"},
      {u"", u"name", u"name"},
      {u"/opt", u"", u"/opt"},
  };
  for (const Case& c : cases) {
    std::u16string path = c.base;
    EXPECT_TRUE(vnLib::AppendPathPart(path, c.part));
    EXPECT_EQ(path, c.joined);
  }
}

TEST_F(CoreModuleTest, CopyToBufferReportsTheBytesNeeded) {
  char16_t buffer[8];
  uint32_t bytes = sizeof(buffer);
  EXPECT_FALSE(vnLib::CopyToBuffer(u"abc", nullptr, &bytes));
  EXPECT_EQ(bytes, 8u);  // three characters and the terminator
  bytes = 7;
  EXPECT_FALSE(vnLib::CopyToBuffer(u"abc", buffer, &bytes));
  EXPECT_EQ(bytes, 8u);
  bytes = 8;
  EXPECT_TRUE(vnLib::CopyToBuffer(u"abc", buffer, &bytes));
  EXPECT_EQ(std::u16string(buffer), u"abc");
  bytes = 0;
  EXPECT_FALSE(vnLib::CopyToBuffer(u"", buffer, &bytes));
  EXPECT_EQ(bytes, 2u);

  // The framework folder is the core module's own, fetched under the same rule.
  bytes = 0;
  EXPECT_FALSE(vnTal::CVNPathProvider::GetPath(nullptr, &bytes));
  std::u16string folder(bytes / 2, u'\0');
  ASSERT_TRUE(vnTal::CVNPathProvider::GetPath(folder.data(), &bytes));
  folder.pop_back();
  char16_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(folder, winplat::PathParent(self));
}

TEST_F(CoreModuleTest, ConfigurationSwitchesTheSystemAnswers) {
  std::u16string text;
  EXPECT_TRUE(vnLib::GetRegistryRoot(text));
  EXPECT_EQ(text, u"SOFTWARE\\Taldric\\QTA");
  EXPECT_TRUE(vnLib::GetSharedDirectory(text));
  EXPECT_EQ(text, Wide(machineRoot() / "shared"));
  EXPECT_TRUE(vnLib::COSInfo::IsVistaOrLater());
  vnLib::CSecurityAttributes attributes;
  EXPECT_TRUE(attributes.Create());
  InterfaceRef<vnLib::IManagedLoader> loader;
  *loader.Out() = vnLib::GetManagedLoader();
  EXPECT_TRUE(loader);

  for (const char* name : {"RegistryRoot", "SharedDirectory"}) {
    vntest::ConfigureCoreModule(name, "");
  }
  for (const char* name : {"VistaOrLater", "SecurityAttributes", "ManagedLoader"}) {
    vntest::ConfigureCoreModule(name, "0");
  }
  EXPECT_FALSE(vnLib::GetRegistryRoot(text));
  EXPECT_FALSE(vnLib::GetSharedDirectory(text));
  EXPECT_FALSE(vnLib::COSInfo::IsVistaOrLater());
  vnLib::CSecurityAttributes refused;
  EXPECT_FALSE(refused.Create());
  EXPECT_EQ(refused.Get(), nullptr);
  EXPECT_EQ(vnLib::GetManagedLoader(), nullptr);
}

TEST_F(CoreModuleTest, NamedEventsAndMutexesAreSharedByName) {
  vnLib::CEvent missing;
  EXPECT_FALSE(missing.Open(SYNCHRONIZE, false, u"NewGKRXConfig"));  // Open never creates

  vnLib::CEvent created;
  ASSERT_TRUE(created.Create(nullptr, true, false, u"NewGKRXConfig"));
  vnLib::CEvent opened;
  ASSERT_TRUE(opened.Open(SYNCHRONIZE | EVENT_MODIFY_STATE, false, u"NewGKRXConfig"));
  EXPECT_EQ(vnLib::CHandleWait::Wait(created.GetHandle(), 0), WAIT_TIMEOUT);
  EXPECT_TRUE(opened.Set());
  EXPECT_EQ(vnLib::CHandleWait::Wait(created.GetHandle(), 0), 0u);
  EXPECT_TRUE(opened.Reset());
  EXPECT_EQ(vnLib::CHandleWait::Wait(created.GetHandle(), 0), WAIT_TIMEOUT);

  vnLib::CMutex first;
  ASSERT_TRUE(first.Create(nullptr, u"LockGKRXConfig"));
  vnLib::CMutex second;
  ASSERT_TRUE(second.Create(nullptr, u"LockGKRXConfig"));  // Create opens the existing one
  ASSERT_TRUE(first.Lock(0));
  ASSERT_TRUE(first.Lock(0));  // re-entrant on its thread
  std::thread([&] {
    vnLib::CMutex other;
    ASSERT_TRUE(other.Open(SYNCHRONIZE, false, u"LockGKRXConfig"));
    EXPECT_FALSE(other.Lock(50));  // time-out
  }).join();
  first.Close();  // gives back both locks
  std::thread([&] {
    EXPECT_TRUE(second.Lock(0));
    second.Unlock();
  }).join();
}

class ExitingThread : public vnLib::CThread {
 public:
  uint32_t Run() override {
    ++runs;
    return vnLib::CHandleWait::Wait(GetExitEvent(), 5000) == 0 ? 7 : 1;
  }
  std::atomic<int> runs{0};
};

TEST_F(CoreModuleTest, ThreadRunsUntilAskedToExitAndCanRunAgain) {
  ExitingThread thread;
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(thread.WaitForExit(0));  // never ran
  uint32_t id = 0;
  ASSERT_TRUE(thread.Create(0, 0, &id));
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Create(0, 0, nullptr));  // one run at a time
  EXPECT_FALSE(thread.WaitForExit(20));
  thread.RequestExit();
  EXPECT_TRUE(thread.WaitForExit(kPatienceMs));
  EXPECT_FALSE(thread.IsRunning());

  // A new run starts with the exit event reset.
  ASSERT_TRUE(thread.Create(0, 0, nullptr));
  EXPECT_FALSE(thread.WaitForExit(20));
  thread.RequestExit();
  EXPECT_TRUE(thread.WaitForExit(kPatienceMs));
  EXPECT_EQ(thread.runs.load(), 2);
}

TEST_F(CoreModuleTest, ScopedLockHoldsUntilReleased) {
  vnLib::CCriticalSection lock;
  vnLib::CScopedLock held(lock);
  EXPECT_TRUE(held.IsLocked());
  vnLib::CScopedLock again(lock);  // re-entrant
  EXPECT_TRUE(again.IsLocked());
  std::thread([&] { EXPECT_FALSE(lock.Lock(20)); }).join();
  again.Unlock();
  held.Unlock();
  EXPECT_FALSE(held.IsLocked());
  std::thread([&] {
    vnLib::CScopedLock other(lock, INFINITE, vnLib::CScopedLock::kDeferLock);
    EXPECT_FALSE(other.IsLocked());
    EXPECT_TRUE(other.Lock());
  }).join();
}

// Counts its runs and its deletions.
class CountingItem : public vnLib::CWorkItem {
 public:
  CountingItem(std::atomic<int>& runs, std::atomic<int>& deleted)
      : runs_(runs), deleted_(deleted) {}
  ~CountingItem() override { ++deleted_; }
  void Run() override {
    std::this_thread::sleep_for(5ms);
    ++runs_;
  }

 private:
  std::atomic<int>& runs_;
  std::atomic<int>& deleted_;
};

TEST_F(CoreModuleTest, JobQueueRunsEachItemOnceAndDeletesIt) {
  std::atomic<int> runs{0};
  std::atomic<int> deleted{0};
  vnLib::CJobQueue queue;
  EXPECT_FALSE(queue.Post(new CountingItem(runs, deleted)));  // not started: refused
  EXPECT_EQ(deleted.load(), 1);

  ASSERT_TRUE(queue.Start(2));
  EXPECT_TRUE(queue.IsStarted());
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(queue.Post(new CountingItem(runs, deleted)));
  queue.Stop();  // runs what is waiting first
  EXPECT_TRUE(queue.Wait(kPatienceMs));
  EXPECT_EQ(runs.load(), 10);
  EXPECT_EQ(deleted.load(), 11);
  EXPECT_FALSE(queue.Post(new CountingItem(runs, deleted)));
  EXPECT_EQ(deleted.load(), 12);
}

TEST_F(CoreModuleTest, JobQueueLimitsAndDiscardsWaitingItems) {
  std::atomic<int> runs{0};
  std::atomic<int> deleted{0};
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  class BlockingItem : public vnLib::CWorkItem {
   public:
    BlockingItem(std::atomic<bool>& started, std::atomic<bool>& release)
        : started_(started), release_(release) {}
    void Run() override {
      started_ = true;
      WaitUntil([this] { return release_.load(); });
    }

   private:
    std::atomic<bool>& started_;
    std::atomic<bool>& release_;
  };
  vnLib::CJobQueue queue;
  queue.GetOptions().maxWaiting = 2;
  queue.GetOptions().stopMode = vnLib::CJobQueue::kStopDiscardWaiting;
  ASSERT_TRUE(queue.Start(1));
  ASSERT_TRUE(queue.Post(new BlockingItem(started, release)));
  ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
  EXPECT_TRUE(queue.Post(new CountingItem(runs, deleted)));
  EXPECT_TRUE(queue.Post(new CountingItem(runs, deleted)));
  EXPECT_FALSE(queue.Post(new CountingItem(runs, deleted)));  // a third would wait: refused
  queue.Stop();
  release = true;
  EXPECT_TRUE(queue.Wait(kPatienceMs));
  EXPECT_EQ(runs.load(), 0);  // the waiting items were discarded
  EXPECT_EQ(deleted.load(), 3);
}

// Runs a function.
class CallItem : public vnLib::CWorkItem {
 public:
  explicit CallItem(std::function<void()> call) : call_(std::move(call)) {}
  void Run() override { call_(); }

 private:
  std::function<void()> call_;
};

// True while thread `tid` of this process sleeps in the kernel.
bool Asleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t nameEnd = text.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] == 'S';
}

TEST_F(CoreModuleTest, JobQueueRunsAnItemPostedWhileItsOwnerWaits) {
  vnLib::CJobQueue queue;
  ASSERT_TRUE(queue.Start(1));
  std::atomic<pid_t> queueThread{0};
  std::atomic<bool> release{false};
  std::atomic<bool> firstDone{false};
  ASSERT_TRUE(queue.Post(new CallItem([&] {
    queueThread = gettid();
    WaitUntil([&] { return release.load(); });
    firstDone = true;
  })));
  ASSERT_TRUE(WaitUntil([&] { return queueThread.load() != 0; }));

  // The queue thread falls idle after the owner began to wait; only then comes the item.
  const pid_t owner = gettid();
  std::atomic<bool> ownerWaits{false};
  std::atomic<bool> ran{false};
  bool ranWhileTheOwnerWaited = false;
  std::thread poster([&] {
    WaitUntil([&] { return ownerWaits && Asleep(owner); });
    release = true;
    WaitUntil([&] { return firstDone && Asleep(queueThread); });
    queue.Post(new CallItem([&] { ran = true; }));
    ranWhileTheOwnerWaited = WaitUntil([&] { return ran.load(); });
    queue.Stop();
  });
  ownerWaits = true;
  EXPECT_TRUE(queue.Wait(kPatienceMs));
  poster.join();
  EXPECT_TRUE(ranWhileTheOwnerWaited);
}

TEST_F(CoreModuleTest, ValueArrayGrowsAndKeepsTypes) {
  InterfaceRef<IValueArray> array;
  *array.Out() = vnLib::CreateArrayObject();
  ASSERT_TRUE(array);
  EXPECT_EQ(array->GetCount(), 0u);
  ASSERT_TRUE(array->SetString(4, u"subkey"));
  EXPECT_EQ(array->GetCount(), 5u);
  EXPECT_EQ(array->GetValueType(4), static_cast<uint32_t>(kValueString));
  EXPECT_EQ(array->GetValueType(2), static_cast<uint32_t>(kValueEmpty));
  EXPECT_EQ(array->GetValueType(99), static_cast<uint32_t>(kValueEmpty));

  char16_t text[7];
  EXPECT_TRUE(array->GetString(4, text, 7));
  EXPECT_EQ(std::u16string(text), u"subkey");
  EXPECT_FALSE(array->GetString(4, text, 6));  // no room for the terminator

  ASSERT_TRUE(array->SetDword(0, 7));
  ASSERT_TRUE(array->SetBool(1, true));
  uint32_t dword = 0;
  int32_t number = 0;
  EXPECT_TRUE(array->GetDword(0, &dword));
  EXPECT_EQ(dword, 7u);
  EXPECT_TRUE(array->GetNumber(1, &number));
  EXPECT_EQ(number, 1);
  EXPECT_FALSE(array->GetDword(4, &dword));
  EXPECT_FALSE(array->SetDword(1u << 20, 1));  // beyond the largest index

  // Objects are held with a reference of the array's own.
  InterfaceRef<vnLib::IStringObject> name;
  *name.Out() = vnLib::CreateStringObject(u"WebProtectionDefs");
  ASSERT_TRUE(array->SetObject(3, name.get()));
  EXPECT_EQ(name->AddRef(), 3);
  name->Release();
  InterfaceRef<ITalBase> element;
  ASSERT_TRUE(array->GetObject(3, element.Out()));
  EXPECT_EQ(static_cast<void*>(element.get()), static_cast<void*>(name.get()));
  EXPECT_FALSE(array->GetObject(4, element.Out()));
}

TEST_F(CoreModuleTest, BufferAndStringObjects) {
  InterfaceRef<vnLib::IBufferObject> buffer;
  *buffer.Out() = vnLib::CreateBufferObject();
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->GetSize(), 0u);
  EXPECT_EQ(buffer->GetByteBuffer()->GetBuffer(), nullptr);
  ASSERT_TRUE(buffer->SetSize(3));
  buffer->GetByteBuffer()->GetBuffer()[2] = 9;
  ASSERT_TRUE(buffer->SetSize(5));
  EXPECT_EQ(buffer->GetByteBuffer()->GetBuffer()[2], 9);
  EXPECT_EQ(buffer->GetByteBuffer()->GetBuffer()[4], 0);

  InterfaceRef<vnLib::IStringObject> text;
  *text.Out() = vnLib::CreateStringObject(nullptr);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetLength(), 0u);
  EXPECT_EQ(std::u16string(text->GetString()), u"");
}

TEST_F(CoreModuleTest, RegistryKeyOpensCreatesAndEnumerates) {
  vnLib::CRegistryKey key;
  EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Taldric\\QTA\\RNE", KEY_READ, false));
  EXPECT_EQ(key.GetLastErrorCode(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Taldric\\QTA\\RNE\\RequestComponentSync",
                       KEY_ALL_ACCESS, true));
  EXPECT_TRUE(key.SetBoolValue(u"Flag", true));
  uint32_t value = 0;
  EXPECT_TRUE(key.GetDwordValue(u"Flag", value));
  EXPECT_EQ(value, 1u);
  std::u16string text;
  EXPECT_FALSE(key.GetStringValue(u"Flag", text));  // not a string

  vnLib::CRegistryKey parent;
  ASSERT_TRUE(parent.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Taldric\\QTA\\RNE", KEY_READ, false));
  std::u16string name;
  EXPECT_EQ(parent.EnumKey(0, name), 0u);
  EXPECT_EQ(name, u"RequestComponentSync");
  EXPECT_EQ(parent.EnumKey(1, name), ERROR_NO_MORE_ITEMS);
}

TEST_F(CoreModuleTest, ManagedLoaderCreatesObjectsOfAbsolutePathsOnly) {
  vnhost::SettingsService service;
  InterfaceRef<vnLib::IManagedLoader> loader;
  *loader.Out() = vnLib::GetManagedLoader();
  ASSERT_TRUE(loader);
  std::u16string folder;
  ASSERT_TRUE(vnLib::GetFrameworkDirectory(folder));
  const std::u16string path = folder + u"/vnSet.dll";

  InterfaceRef<vnSettings::ISettingsManager6> manager;
  // Flag bit 0 asks for the trust check: only a module on the trust list is opened.
  EXPECT_EQ(loader->CreateObject(path.c_str(), &vnSettings::TALOBJECT_VNSETTINGSMGR,
                                 &vnSettings::IID_SettingsManager6, 3, manager.OutVoid()),
            VN_E_FILE_REJECTED);
  ASSERT_TRUE(vnvrtrst::TrustFile(winplat::WideToUtf8(path)));
  EXPECT_EQ(loader->CreateObject(path.c_str(), &vnSettings::TALOBJECT_VNSETTINGSMGR,
                                 &vnSettings::IID_SettingsManager6, 3, manager.OutVoid()),
            VN_OK);
  EXPECT_TRUE(manager);
  EXPECT_EQ(loader->CreateObject(u"vnSet.dll", &vnSettings::TALOBJECT_VNSETTINGSMGR,
                                 &vnSettings::IID_SettingsManager6, 3, manager.OutVoid()),
            VN_E_FILE_REJECTED);
  const std::u16string missing = folder + u"/missing.dll";
  EXPECT_EQ(loader->CreateObject(missing.c_str(), &vnSettings::TALOBJECT_VNSETTINGSMGR,
                                 &vnSettings::IID_SettingsManager6, 3, manager.OutVoid()),
            VN_E_FILE_NOT_FOUND);
  const std::u16string core = folder + u"/vnLib.dll";
  ASSERT_TRUE(vnvrtrst::TrustFile(winplat::WideToUtf8(core)));
  EXPECT_EQ(loader->CreateObject(core.c_str(), &vnSettings::TALOBJECT_VNSETTINGSMGR,
                                 &vnSettings::IID_SettingsManager6, 3, manager.OutVoid()),
            VN_E_NO_EXPORTS);
  EXPECT_EQ(manager.get(), nullptr);
}

}  // namespace
