// The definitions archive: the check, the unpack into the definitions folder (hostile
// entries never written, failed entries keeping the archive), the pack of the folder's
// rule and settings data files, the in-progress flag, the handler's identity and the
// engine callback it loads, and deleting files that another program holds open.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "IWorker.h"
#include "defsupdate/delete_file_with_retry.h"
#include "defsupdate/qtarne_handler.h"
#include "framework/DuRnCbk/recording_callback.h"
#include "framework/host/core/settings_service.h"
#include "framework_switches.h"
#include "framework_fixture.h"
#include "polling.h"
#include "vnLib/Paths.h"
#include "test_files.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using vntest::ZipEntrySpec;

constexpr char16_t kWebProtection[] = u"Dynamic\\QTA\\Settings\\WebProtection";
// {1B45324B-40F8-4C1F-8D3E-E203A24DCB8B}, the unit of DeleteFileWithRetry.
constexpr GUID kDeleteUnit = {
    0x1B45324B, 0x40F8, 0x4C1F, {0x8D, 0x3E, 0xE2, 0x03, 0xA2, 0x4D, 0xCB, 0x8B}};

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every path below `folder`, relative, links not followed, except those below `skipped`.
std::set<std::string> Listing(const fs::path& folder, const fs::path& skipped = {}) {
  std::set<std::string> names;
  for (auto entry = fs::recursive_directory_iterator(folder);
       entry != fs::recursive_directory_iterator(); ++entry) {
    if (entry->path() == skipped) entry.disable_recursion_pending();
    names.insert(entry->path().lexically_relative(folder).generic_string());
  }
  return names;
}

// Bytes that do not compress.
std::string Incompressible(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// The 32-bit number a trace argument carries.
uint32_t NumberOf(const std::vector<uint8_t>& argument) {
  uint32_t number = 0;
  if (argument.size() == sizeof number) std::memcpy(&number, argument.data(), sizeof number);
  return number;
}

// The microsecond of the day of a trace record's time ("YYYY-MM-DDTHH:MM:SS.uuuuuuZ").
int64_t MicrosecondOfDay(const std::string& time) {
  const auto field = [&](size_t at, size_t size) { return std::stoll(time.substr(at, size)); };
  return ((field(11, 2) * 60 + field(14, 2)) * 60 + field(17, 2)) * 1000000 + field(20, 6);
}

class DefinitionsArchiveTest : public vntest::CoreBoundTest {
 protected:
  void SetUp() override {
    vntest::CoreBoundTest::SetUp();
    vntest::Trust(vntest::BinFolder() / "vnSet.dll");
    vntest::Trust(vntest::BinFolder() / "DuRnCbk.dll");
    std::u16string folder;
    ASSERT_TRUE(vnLib::ExpandPathMacros(u"%WEBPROTECTIONDEFS%", folder));
    defs_ = winplat::WideToUtf8(folder);
    fs::create_directories(defs_);
    archive_ = defs_ / "QtaDefs.qtz";
    ASSERT_GE(settingsHelper_.Create(manager_.Receive()), 0);
    CRefPtr<vnSettings::ISettings> settings;
    ASSERT_GE(manager_->CreateSettings(kWebProtection, settings.Receive()), 0);
    ASSERT_GE(settings->PutDword(u"Enabled", 1), 0);
    ASSERT_GE(manager_->PutSettings(settings.Get()), 0);
    ASSERT_TRUE(CQTARNEHandler::Create(handler_));
  }
  void TearDown() override {
    handler_.Release();
    manager_.Release();
  }

  // The in-progress flag as stored: 0, 1, or -1 when it is missing.
  int64_t StoredFlag() {
    CRefPtr<vnSettings::ISettings> settings;
    uint32_t value = 0;
    if (manager_->GetSettings(kWebProtection, settings.Receive()) < 0) return -2;
    return settings->GetDword(u"DefsZipInProgress", &value) < 0 ? -1 : int64_t{value};
  }

  // PackDefs while no file may grow beyond 4 MiB, so an archive holding more cannot be
  // written (the settings store stays far below that).
  HRESULT PackWithFilesUpTo4MiB() {
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4 * 1024 * 1024;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const HRESULT packed = handler_->PackDefs();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return packed;
  }

  vnhost::SettingsService service_;
  vnSettings::CSettingsManagerHelper settingsHelper_;
  CRefPtr<vnSettings::ISettingsManager> manager_;
  CRefPtr<CQTARNEHandler> handler_;
  fs::path defs_;
  fs::path archive_;
};

TEST_F(DefinitionsArchiveTest, CheckNeedsAnArchiveThatOpensAndNoWorkInProgress) {
  // No archive: the flag is not even read (its reads would fail now).
  vntest::SwitchSettingsFailure("GetSettings", "*", "*", 0x8001FFFF);
  EXPECT_EQ(handler_->CheckDefsArchive(), STG_E_FILENOTFOUND);
  vntest::WriteZip(archive_, {{"a.xml", "<a/>"}});
  EXPECT_EQ(handler_->CheckDefsArchive(), E_UNEXPECTED);
  vntest::ClearSettingsFailures();

  EXPECT_EQ(StoredFlag(), -1);
  EXPECT_EQ(handler_->CheckDefsArchive(), S_OK);  // a missing flag counts as clear
  ASSERT_EQ(handler_->SetDefsZipInProgress(true), S_OK);
  EXPECT_EQ(handler_->CheckDefsArchive(), E_FAIL);
  ASSERT_EQ(handler_->SetDefsZipInProgress(false), S_OK);

  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {Case{"empty", ""}, Case{"garbage", "this is no zip archive at all"},
                        Case{"truncated", vntest::ReadAll(archive_).substr(0, 30)}}) {
    WriteText(archive_, c.bytes);
    EXPECT_EQ(handler_->CheckDefsArchive(), STG_E_DOCFILECORRUPT) << c.what;
  }
  fs::remove(archive_);
  fs::create_directory(archive_);
  EXPECT_EQ(handler_->CheckDefsArchive(), STG_E_DOCFILECORRUPT);
}

TEST_F(DefinitionsArchiveTest, UnpackExtractsEveryEntryWithItsFoldersAndDeletesTheArchive) {
  vntest::WriteZip(archive_, {{"Identifiers.xml", "<ids/>"},
                              {"sub/", ""},
                              {"sub\\deeper\\Rules.XML", "<rules/>", 12},
                              {"WebAuth_BrandDomains.vns", "\xFF\xFE", 0}});
  ASSERT_EQ(handler_->UnpackDefs(), S_OK);
  EXPECT_FALSE(fs::exists(archive_));
  EXPECT_EQ(vntest::ReadAll(defs_ / "Identifiers.xml"), "<ids/>");
  EXPECT_EQ(vntest::ReadAll(defs_ / "sub/deeper/Rules.XML"), "<rules/>");
  EXPECT_EQ(vntest::ReadAll(defs_ / "WebAuth_BrandDomains.vns"), "\xFF\xFE");
  EXPECT_EQ(StoredFlag(), 0);
}

TEST_F(DefinitionsArchiveTest, HostileEntriesAreNeverWrittenAndTheSafeOnesAre) {
  const fs::path outside = defs_.parent_path();
  const std::set<std::string> outsideBefore = Listing(outside, defs_);
  vntest::WriteZip(archive_, {
                                 {"../escape.xml", "x"},
                                 {"/absolute.xml", "x"},
                                 {"\\\\server\\share.xml", "x"},
                                 {"C:\\drive.xml", "x"},
                                 {"C:drive-relative.xml", "x"},
                                 {"..\\back.xml", "x"},
                                 {"sub/../../up.xml", "x"},
                                 {"ctrl\x01.xml", "x"},
                                 {"link.xml", "/etc/passwd", 8, S_IFLNK},
                                 {"device.xml", "", 8, S_IFCHR},
                                 {"bomb.xml", "", 12, 0, 16 * 1024 * 1024},
                                 {"good.xml", "<good/>"},
                                 {"sub/ok.vns", "ok"},
                             });
  ASSERT_EQ(handler_->UnpackDefs(), S_OK);
  EXPECT_EQ(Listing(defs_), (std::set<std::string>{"good.xml", "sub", "sub/ok.vns"}));
  EXPECT_EQ(Listing(outside, defs_), outsideBefore);
}

TEST_F(DefinitionsArchiveTest, ExtractionNeverFollowsALinkedFolder) {
  const fs::path elsewhere = defs_.parent_path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, defs_ / "sub");
  fs::create_symlink(elsewhere / "target.xml", defs_ / "linked.xml");
  vntest::WriteZip(archive_, {{"linked.xml", "<new/>"}, {"sub/x.xml", "x"}});
  EXPECT_EQ(handler_->UnpackDefs(), E_UNEXPECTED);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(vntest::ReadAll(defs_ / "linked.xml"), "<new/>");  // the link itself was replaced
  EXPECT_FALSE(fs::is_symlink(defs_ / "linked.xml"));
  EXPECT_TRUE(fs::exists(archive_));
}

TEST_F(DefinitionsArchiveTest, AnEntryThatCannotBeReadFailsTheUnpackAndKeepsTheArchive) {
  vntest::WriteZip(archive_, {{"first.xml", "<first/>", 0},
                              {"Identifiers.xml", "identifiers of the rules", 0}});
  std::string bytes = vntest::ReadAll(archive_);
  const size_t data = bytes.find("identifiers of the rules");
  ASSERT_NE(data, std::string::npos);
  bytes[data] = 'I';  // the stored CRC no longer matches
  WriteText(archive_, bytes);

  EXPECT_EQ(handler_->UnpackDefs(), E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kUnpackFailed);
  EXPECT_EQ(vntest::ReadAll(archive_), bytes);
  EXPECT_FALSE(fs::exists(defs_ / "Identifiers.xml"));
  EXPECT_EQ(StoredFlag(), 1);
  EXPECT_EQ(handler_->CheckDefsArchive(), E_FAIL);  // until a pack succeeds
}

TEST_F(DefinitionsArchiveTest, AnArchiveThatDoesNotOpenForTheUnpackIsDeleted) {
  WriteText(archive_, "not an archive");
  EXPECT_EQ(handler_->UnpackDefs(), E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kUnpackNotOpened);
  EXPECT_FALSE(fs::exists(archive_));
  EXPECT_EQ(StoredFlag(), 1);
}

TEST_F(DefinitionsArchiveTest, PackAddsXmlFastThenVnsAtTheDefaultLevelAndDeletesThem) {
  WriteText(defs_ / "b.xml", std::string(4000, 'b'));
  WriteText(defs_ / "sub/A.XML", std::string(4000, 'a'));
  WriteText(defs_ / "x.vns", std::string(4000, 'x'));
  WriteText(defs_ / "notes.txt", "stays");
  WriteText(defs_.parent_path() / "outside.xml", "outside");
  fs::create_symlink(defs_.parent_path() / "outside.xml", defs_ / "link.xml");
  ASSERT_EQ(mkfifo((defs_ / "fifo.xml").c_str(), 0600), 0);

  ASSERT_EQ(handler_->PackDefs(), S_OK);
  const std::vector<vntest::ZipDirectoryEntry> entries = vntest::ReadZipDirectory(archive_);
  ASSERT_EQ(entries.size(), 3u);
  const char* const kNames[] = {"b.xml", "sub/A.XML", "x.vns"};
  const uint16_t kOptions[] = {vntest::kDeflateFast, vntest::kDeflateFast, vntest::kDeflateNormal};
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, kNames[i]);
    EXPECT_EQ(entries[i].method, 8);
    EXPECT_EQ(entries[i].flags & 0x06, kOptions[i]) << kNames[i];
  }
  EXPECT_EQ(Listing(defs_),
            (std::set<std::string>{"QtaDefs.qtz", "sub", "notes.txt", "link.xml", "fifo.xml"}));
  EXPECT_EQ(vntest::ReadAll(defs_.parent_path() / "outside.xml"), "outside");
  EXPECT_EQ(StoredFlag(), 0);

  // And the archive unpacks to the same files.
  ASSERT_EQ(handler_->CheckDefsArchive(), S_OK);
  ASSERT_EQ(handler_->UnpackDefs(), S_OK);
  EXPECT_EQ(vntest::ReadAll(defs_ / "sub/A.XML"), std::string(4000, 'a'));
}

TEST_F(DefinitionsArchiveTest, PackAddsToAnArchiveThatExists) {
  vntest::WriteZip(archive_, {{"kept.xml", "<kept/>"}});
  WriteText(defs_ / "new.xml", "<new/>");
  ASSERT_EQ(handler_->PackDefs(), S_OK);
  const std::vector<vntest::ZipDirectoryEntry> entries = vntest::ReadZipDirectory(archive_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "kept.xml");
  EXPECT_EQ(entries[1].name, "new.xml");
}

TEST_F(DefinitionsArchiveTest, AFailedPackKeepsEverySourceFileAndTheOldArchive) {
  vntest::WriteZip(archive_, {{"old.xml", "<old/>"}});
  const std::string noise = Incompressible(8 * 1024 * 1024);
  WriteText(defs_ / "a.xml", "<a/>");
  WriteText(defs_ / "sub/b.xml", "<b/>");
  WriteText(defs_ / "big.vns", noise);
  const std::set<std::string> before = Listing(defs_);

  const HRESULT packed = PackWithFilesUpTo4MiB();

  EXPECT_EQ(packed, E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kPackVnsFailed);
  EXPECT_TRUE(fs::exists(defs_ / "big.vns"));
  EXPECT_EQ(vntest::ReadAll(defs_ / "big.vns"), noise);
  EXPECT_EQ(StoredFlag(), 1);
  // The rule files went in first and are safe in the archive before they were deleted.
  const std::vector<vntest::ZipDirectoryEntry> entries = vntest::ReadZipDirectory(archive_);
  std::set<std::string> archived;
  for (const auto& entry : entries) archived.insert(entry.name);
  for (const std::string& name : before) {
    if (name == "sub") continue;
    EXPECT_TRUE(fs::exists(defs_ / name) || archived.count(name)) << name << " was lost";
  }
  EXPECT_TRUE(archived.count("old.xml"));
}

TEST_F(DefinitionsArchiveTest, AFailedXmlPackLeavesTheArchiveAndEveryFileAsTheyWere) {
  vntest::WriteZip(archive_, {{"old.xml", "<old/>"}});
  const std::string oldArchive = vntest::ReadAll(archive_);
  const std::string noise = Incompressible(8 * 1024 * 1024);
  WriteText(defs_ / "big.xml", noise);
  WriteText(defs_ / "c.vns", "c");
  const std::set<std::string> before = Listing(defs_);

  const HRESULT packed = PackWithFilesUpTo4MiB();

  EXPECT_EQ(packed, E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kPackXmlFailed);
  EXPECT_EQ(Listing(defs_), before);
  EXPECT_EQ(vntest::ReadAll(archive_), oldArchive);
  EXPECT_EQ(StoredFlag(), 1);
}

TEST_F(DefinitionsArchiveTest, AFileHeldPastTheRetriesStaysAndTheArchiveWorkStillSucceeds) {
  {
    SCOPED_TRACE("unpack of a held archive");
    vntest::WriteZip(archive_, {{"a.xml", "<a/>"}});
    vntest::HeldFile holder(archive_);
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(handler_->UnpackDefs(), S_OK);
    EXPECT_TRUE(fs::exists(archive_));
    EXPECT_EQ(vntest::ReadAll(defs_ / "a.xml"), "<a/>");
    EXPECT_EQ(StoredFlag(), 0);
  }
  {
    SCOPED_TRACE("pack of a held file");
    fs::remove(archive_);
    WriteText(defs_ / "b.xml", "<b/>");
    vntest::HeldFile holder(defs_ / "a.xml");
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(handler_->PackDefs(), S_OK);
    std::set<std::string> archived;
    for (const auto& entry : vntest::ReadZipDirectory(archive_)) archived.insert(entry.name);
    EXPECT_EQ(archived, (std::set<std::string>{"a.xml", "b.xml"}));
    EXPECT_EQ(Listing(defs_), (std::set<std::string>{"QtaDefs.qtz", "a.xml"}));
    EXPECT_EQ(StoredFlag(), 0);
  }
}

TEST_F(DefinitionsArchiveTest, CancelledHandlersDeleteWhatTheyExtractedAndKeepTheArchive) {
  EXPECT_EQ(handler_->Cancel(), S_OK);
  EXPECT_EQ(durncbk::RecordedCalls(), std::vector<std::string>{"Cancel"});
  vntest::WriteZip(archive_, {{"one.xml", "1"}});
  ASSERT_EQ(handler_->UnpackDefs(), S_OK);
  EXPECT_TRUE(fs::exists(archive_));
  EXPECT_FALSE(fs::exists(defs_ / "one.xml"));
  vntest::WriteZip(archive_, {{"two/two.xml", "2"}});
  ASSERT_EQ(handler_->UnpackDefs(), S_OK);
  EXPECT_EQ(Listing(defs_), (std::set<std::string>{"QtaDefs.qtz", "two"}));

  durncbk::SwitchAnswer("Cancel", E_ABORT);
  EXPECT_EQ(handler_->Cancel(), E_ABORT);
}

TEST_F(DefinitionsArchiveTest, AHandlerWithoutTheEngineCallbackStillWorksTheArchive) {
  std::filesystem::remove(vnvrtrst::TrustListPath());
  vntest::Trust(vntest::BinFolder() / "vnSet.dll");
  CRefPtr<CQTARNEHandler> handler;
  ASSERT_TRUE(CQTARNEHandler::Create(handler));
  EXPECT_EQ(handler->Cancel(), S_OK);
  EXPECT_TRUE(durncbk::RecordedCalls().empty());
  EXPECT_EQ(handler->CheckDefsArchive(), STG_E_FILENOTFOUND);
}

TEST_F(DefinitionsArchiveTest, AnswersItsTwoInterfacesFromTheirOwnParts) {
  ITalBase* parts[3] = {};
  const _TALGUID* ids[3] = {&IID_TalBase, &rne::IID_Callback, &QTARNE::IID_DefinitionsUpdate};
  for (int i = 0; i < 3; ++i) {
    void* out = nullptr;
    ASSERT_EQ(handler_->QueryInterface(ids[i], &out), VN_OK);
    parts[i] = static_cast<ITalBase*>(out);
  }
  EXPECT_EQ(static_cast<void*>(parts[0]), static_cast<rne::ICallback*>(handler_.Get()));
  EXPECT_EQ(parts[0], parts[1]);
  EXPECT_EQ(static_cast<void*>(parts[2]),
            static_cast<QTARNE::IDefinitionsUpdate*>(handler_.Get()));
  for (ITalBase* part : parts) part->Release();
  void* out = handler_.Get();
  EXPECT_EQ(handler_->QueryInterface(&vnJobMgr::IID_Worker, &out), VN_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST_F(DefinitionsArchiveTest, DeleteFileWithRetryLeavesFoldersAndCountsMissingFilesAsGone) {
  WriteText(defs_ / "file.xml", "x");
  fs::create_directory(defs_ / "folder");
  const std::u16string base = winplat::Utf8ToWide(defs_.string());
  EXPECT_TRUE(DeleteFileWithRetry((base + u"/file.xml").c_str()));
  EXPECT_FALSE(fs::exists(defs_ / "file.xml"));
  EXPECT_TRUE(DeleteFileWithRetry((base + u"/missing.xml").c_str()));
  EXPECT_TRUE(DeleteFileWithRetry((base + u"/folder").c_str()));
  EXPECT_TRUE(fs::is_directory(defs_ / "folder"));
}

TEST_F(DefinitionsArchiveTest, DeleteFileWithRetryTriesThreeTimes250MsApartWhileTheFileIsHeld) {
  const fs::path file = defs_ / "QtaDefs.qtz";
  const std::u16string path = vntest::Wide(file);
  {
    SCOPED_TRACE("held past the last attempt");
    WriteText(file, "defs");
    vntest::HeldFile holder(file);
    ASSERT_TRUE(holder.held());
    vntest::ScopedTraceSink traces;
    EXPECT_FALSE(DeleteFileWithRetry(path.c_str()));
    EXPECT_EQ(vntest::ReadAll(file), "defs");
    // Two warnings (path, attempt, error), then the error (path, error).
    const std::vector<winplat::TraceRecord> records = traces.Records(kDeleteUnit);
    ASSERT_EQ(records.size(), 3u);
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(records[i].number, i < 2 ? 10 : 11);
      EXPECT_EQ(records[i].arguments.front(), vntest::TraceTextBytes(path));
      EXPECT_EQ(NumberOf(records[i].arguments.back()), ERROR_SHARING_VIOLATION);
      if (i < 2) {
        EXPECT_EQ(NumberOf(records[i].arguments[1]), i + 1);
      }
      if (i > 0) {
        EXPECT_GE(MicrosecondOfDay(records[i].time) - MicrosecondOfDay(records[i - 1].time),
                  250000);
      }
    }
  }
  {
    SCOPED_TRACE("let go after the first attempt");
    WriteText(file, "defs");
    vntest::HeldFile holder(file);
    ASSERT_TRUE(holder.held());
    vntest::ScopedTraceSink traces;
    std::thread releaser([&] {
      EXPECT_TRUE(vntest::WaitUntil([&] { return traces.Written(kDeleteUnit, 10); }));
      holder.Release();
    });
    EXPECT_TRUE(DeleteFileWithRetry(path.c_str()));
    releaser.join();
    EXPECT_FALSE(fs::exists(file));
    for (const uint16_t number : traces.Numbers(kDeleteUnit)) EXPECT_EQ(number, 10);
  }
}

}  // namespace
