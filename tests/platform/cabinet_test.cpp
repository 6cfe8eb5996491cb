// Cabinet building and extraction through the FCI/FDI-shaped calls, checked against two
// independent readers (libmspack and the gcab command) and against cabinets crafted
// with libgcab directly.

#include "winplat/cabinet.h"

#include <errno.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mspack.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "crafted_cabinet.h"
#include "machine_root.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

constexpr USHORT kDate = ((2021 - 1980) << 9) | (3 << 5) | 4;  // 2021-03-04
constexpr USHORT kTime = (5 << 11) | (6 << 5) | (8 / 2);       // 05:06:08
constexpr USHORT kAttributes = 0x21;                           // read-only, archive

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every regular file below root, relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// Content that compresses, yet spans several 32 KiB data blocks.
std::string SampleContent(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += "rule " + std::to_string(i * 7919 % 1000) + ";";
  text.resize(size);
  return text;
}

// --- Building ------------------------------------------------------------------------

// What the compression callbacks saw, and how they should misbehave.
struct BuildLog {
  std::vector<std::pair<std::string, LONG>> placed;
  uint64_t compressedTotal = 0;
  uint64_t plainTotal = 0;
  bool openCabinetReadOnly = false;  // makes every write to the cabinet fail
  bool abortOnStatus = false;
};

BuildLog& LogOf(void* pv) { return *static_cast<BuildLog*>(pv); }

INT_PTR FciOpen(const char* path, int flags, int mode, int* err, void* pv) {
  if (LogOf(pv).openCabinetReadOnly) flags = O_RDONLY | O_CREAT;
  const int fd = ::open(path, flags, mode);
  if (fd < 0) *err = errno;
  return fd;
}
UINT FciRead(INT_PTR file, void* buffer, UINT size, int* err, void*) {
  const ssize_t got = ::read(static_cast<int>(file), buffer, size);
  if (got < 0) *err = errno;
  return got < 0 ? 0xFFFFFFFF : static_cast<UINT>(got);
}
UINT FciWrite(INT_PTR file, const void* buffer, UINT size, int* err, void*) {
  const ssize_t put = ::write(static_cast<int>(file), buffer, size);
  if (put < 0) *err = errno;
  return put < 0 ? 0xFFFFFFFF : static_cast<UINT>(put);
}
int FciClose(INT_PTR file, int* err, void*) {
  const int result = ::close(static_cast<int>(file));
  if (result != 0) *err = errno;
  return result;
}
LONG FciSeek(INT_PTR file, LONG distance, int origin, int* err, void*) {
  const off_t at = ::lseek(static_cast<int>(file), distance, origin);
  if (at < 0) *err = errno;
  return static_cast<LONG>(at);
}
int FciDelete(const char* path, int* err, void*) {
  const int result = ::unlink(path);
  if (result != 0) *err = errno;
  return result;
}
BOOL FciTempFile(char*, int, void*) { return FALSE; }
int FciPlaced(CCAB*, const char* name, LONG size, BOOL, void* pv) {
  LogOf(pv).placed.emplace_back(name, size);
  return 0;
}
BOOL FciNextCabinet(CCAB*, ULONG, void*) { return TRUE; }
LONG FciStatus(UINT kind, ULONG cb1, ULONG cb2, void* pv) {
  BuildLog& log = LogOf(pv);
  if (log.abortOnStatus) return -1;
  if (kind == statusFile) {
    log.compressedTotal += cb1;
    log.plainTotal += cb2;
  }
  return 0;
}
INT_PTR FciOpenInfo(const char* path, USHORT* date, USHORT* time, USHORT* attributes, int* err,
                    void*) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  *date = kDate;
  *time = kTime;
  *attributes = kAttributes;
  return fd;
}

struct SourceFile {
  std::string name;
  std::string content;
  bool execute = false;
};

// The settings a rules package is built with, for a cabinet at path.
CCAB PackageSettings(const fs::path& path) {
  CCAB settings{};
  settings.cb = 0x7FFFFFFF;
  settings.cbFolderThresh = 900000;
  settings.iCab = 1;
  settings.setID = 12357;
  std::snprintf(settings.szDisk, sizeof settings.szDisk, "%s", "RULES");
  std::snprintf(settings.szCab, sizeof settings.szCab, "%s", path.filename().c_str());
  std::snprintf(settings.szCabPath, sizeof settings.szCabPath, "%s/", path.parent_path().c_str());
  return settings;
}

// --- Extraction ----------------------------------------------------------------------

enum class Decision { kWrite, kSkip, kAbort, kReadOnly };

struct ClosedEntry {
  std::string name;
  USHORT date;
  USHORT time;
  USHORT attributes;
  LONG runFlag;
};

// What the notification saw, and what it answers for each entry (kWrite by default).
struct ExtractLog {
  fs::path folder;
  std::map<std::string, Decision> decisions;
  std::vector<std::string> offered;
  std::vector<ClosedEntry> closed;
  std::vector<INT_PTR> handles;
};

INT_PTR FdiOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
UINT FdiRead(INT_PTR file, void* buffer, UINT size) {
  const ssize_t got = ::read(static_cast<int>(file), buffer, size);
  return got < 0 ? 0xFFFFFFFF : static_cast<UINT>(got);
}
UINT FdiWrite(INT_PTR file, const void* buffer, UINT size) {
  const ssize_t put = ::write(static_cast<int>(file), buffer, size);
  return put < 0 ? 0xFFFFFFFF : static_cast<UINT>(put);
}
int FdiClose(INT_PTR file) { return ::close(static_cast<int>(file)); }
LONG FdiSeek(INT_PTR file, LONG distance, int origin) {
  return static_cast<LONG>(::lseek(static_cast<int>(file), distance, origin));
}

// Writes each accepted entry to folder + "/" + name, making the folders the name asks for.
INT_PTR Notify(FDINOTIFICATIONTYPE kind, FDINOTIFICATION* notification) {
  ExtractLog& log = *static_cast<ExtractLog*>(notification->pv);
  const std::string name = notification->psz1;
  if (kind == fdintCOPY_FILE) {
    log.offered.push_back(name);
    const auto found = log.decisions.find(name);
    const Decision decision = found == log.decisions.end() ? Decision::kWrite : found->second;
    if (decision == Decision::kSkip) return 0;
    if (decision == Decision::kAbort) return -1;
    // Joined as text, as the package code does, so that even a name the calls should
    // have refused lands inside the test's machine root.
    const fs::path target = log.folder.string() + "/" + name;
    fs::create_directories(target.parent_path());
    const int flags =
        decision == Decision::kReadOnly ? O_RDONLY | O_CREAT : O_WRONLY | O_CREAT | O_TRUNC;
    const int fd = ::open(target.c_str(), flags | O_CLOEXEC, 0644);
    log.handles.push_back(fd);
    return fd;
  }
  if (kind == fdintCLOSE_FILE_INFO) {
    log.closed.push_back(
        {name, notification->date, notification->time, notification->attribs, notification->cb});
    return ::close(static_cast<int>(notification->hf)) == 0 ? TRUE : FALSE;
  }
  return 0;
}

bool IsOpen(INT_PTR handle) { return ::fcntl(static_cast<int>(handle), F_GETFD) != -1; }

// --- Independent reader ----------------------------------------------------------------

struct MspackReader {
  MspackReader() : decompressor(mspack_create_cab_decompressor(nullptr)) {}
  ~MspackReader() {
    if (cabinet != nullptr) decompressor->close(decompressor, cabinet);
    mspack_destroy_cab_decompressor(decompressor);
  }
  mscab_decompressor* decompressor;
  mscabd_cabinet* cabinet = nullptr;
};

int FolderCount(const mscabd_cabinet& cabinet) {
  int count = 0;
  for (const mscabd_folder* folder = cabinet.folders; folder != nullptr; folder = folder->next) {
    ++count;
  }
  return count;
}

class CabinetTest : public vntest::MachineRootTest {
 protected:
  fs::path Path(const std::string& relative) const { return machineRoot() / relative; }

  // Builds a cabinet from files written under "src"; FCIFlushCabinet's result, or FALSE
  // when an earlier call failed. *error receives the failure.
  BOOL Build(const CCAB& settings, const std::vector<SourceFile>& files, BuildLog& log,
             ERF* error) {
    fs::create_directories(Path("src"));
    CCAB parameters = settings;
    HFCI context = FCICreate(error, FciPlaced, malloc, free, FciOpen, FciRead, FciWrite, FciClose,
                             FciSeek, FciDelete, FciTempFile, &parameters, &log);
    if (context == nullptr) return FALSE;
    BOOL built = TRUE;
    for (const SourceFile& file : files) {
      const fs::path source = Path("src") / file.name;
      WriteText(source, file.content);
      if (!FCIAddFile(context, source.c_str(), file.name.c_str(), file.execute, FciNextCabinet,
                      FciStatus, FciOpenInfo, tcompTYPE_MSZIP)) {
        built = FALSE;
        break;
      }
    }
    if (built) built = FCIFlushCabinet(context, FALSE, FciNextCabinet, FciStatus);
    EXPECT_TRUE(FCIDestroy(context));
    return built;
  }

  BOOL Build(const fs::path& cabinet, const std::vector<SourceFile>& files) {
    BuildLog log;
    ERF error{};
    return Build(PackageSettings(cabinet), files, log, &error);
  }

  // Extracts cabinet into log.folder; FDICopy's result.
  BOOL Extract(const fs::path& cabinet, ExtractLog& log, ERF* error) {
    HFDI context = FDICreate(malloc, free, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, 1, error);
    if (context == nullptr) return FALSE;
    const std::string folder = cabinet.parent_path().string() + "/";
    const BOOL copied =
        FDICopy(context, cabinet.filename().c_str(), folder.c_str(), 0, Notify, nullptr, &log);
    EXPECT_TRUE(FDIDestroy(context));
    return copied;
  }

  // FDIIsCabinet on the opened file.
  BOOL IsCabinet(const fs::path& path, FDICABINETINFO* info) {
    ERF error{};
    HFDI context =
        FDICreate(malloc, free, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, 1, &error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const BOOL result = FDIIsCabinet(context, fd, info);
    ::close(fd);
    FDIDestroy(context);
    return result;
  }
};

TEST_F(CabinetTest, PackageIsOneMszipFolderWithTheSetIdentifier) {
  const std::string content = SampleContent(200000);
  const fs::path cabinet = Path("rules.zip");
  BuildLog log;
  ERF error{};
  ASSERT_TRUE(Build(PackageSettings(cabinet), {{"packed2.dat", content}}, log, &error));

  const std::string bytes = ReadText(cabinet);
  ASSERT_GE(bytes.size(), 36u);
  EXPECT_EQ(bytes.substr(0, 4), "MSCF");
  EXPECT_EQ(static_cast<uint8_t>(bytes[32]), 0x45);
  EXPECT_EQ(static_cast<uint8_t>(bytes[33]), 0x30);
  EXPECT_THAT(log.placed, ElementsAre(std::make_pair(std::string("packed2.dat"),
                                                     static_cast<LONG>(content.size()))));
  EXPECT_EQ(log.plainTotal, content.size());
  EXPECT_GT(log.compressedTotal, 0u);
  EXPECT_LT(log.compressedTotal, content.size());

  MspackReader reader;
  reader.cabinet = reader.decompressor->open(reader.decompressor, cabinet.c_str());
  ASSERT_NE(reader.cabinet, nullptr);
  EXPECT_EQ(reader.cabinet->set_id, 12357);
  ASSERT_EQ(FolderCount(*reader.cabinet), 1);
  EXPECT_EQ(MSCABD_COMP_METHOD(reader.cabinet->folders->comp_type), MSCAB_COMP_MSZIP);
  mscabd_file* file = reader.cabinet->files;
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->filename, "packed2.dat");
  EXPECT_EQ(file->next, nullptr);
  const fs::path copy = Path("mspack-copy");
  ASSERT_EQ(reader.decompressor->extract(reader.decompressor, file, copy.c_str()), MSPACK_ERR_OK);
  EXPECT_EQ(ReadText(copy), content);
}

TEST_F(CabinetTest, PackageIsListedByTheGcabCommand) {
  if (::access("/usr/bin/gcab", X_OK) != 0) GTEST_SKIP() << "the gcab command is not installed";
  const fs::path cabinet = Path("rules.zip");
  ASSERT_TRUE(Build(cabinet, {{"packed2.dat", SampleContent(5000)}}));
  const std::string command = "/usr/bin/gcab -t '" + cabinet.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> listing(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_NE(listing, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, listing.get()), nullptr);
  EXPECT_STREQ(line, "packed2.dat\n");
  EXPECT_EQ(::pclose(listing.release()), 0);
}

TEST_F(CabinetTest, ExtractionRestoresContentDateAndAttributes) {
  const fs::path cabinet = Path("two.cab");
  const std::string big = SampleContent(100000);
  ASSERT_TRUE(Build(cabinet, {{"packed2.dat", big}, {"run.cmd", "echo", true}, {"empty", ""}}));

  FDICABINETINFO info{};
  ASSERT_TRUE(IsCabinet(cabinet, &info));
  EXPECT_EQ(info.cbCabinet, static_cast<LONG>(fs::file_size(cabinet)));
  EXPECT_EQ(info.cFolders, 1);
  EXPECT_EQ(info.cFiles, 3);
  EXPECT_EQ(info.setID, 12357);
  EXPECT_FALSE(info.hasprev || info.hasnext || info.fReserve);

  ExtractLog log;
  log.folder = Path("out");
  ERF error{};
  ASSERT_TRUE(Extract(cabinet, log, &error));
  EXPECT_EQ(ReadText(Path("out/packed2.dat")), big);
  EXPECT_EQ(ReadText(Path("out/run.cmd")), "echo");
  EXPECT_EQ(fs::file_size(Path("out/empty")), 0u);
  ASSERT_EQ(log.closed.size(), 3u);
  for (const ClosedEntry& entry : log.closed) {
    EXPECT_EQ(entry.date, kDate) << entry.name;
    EXPECT_EQ(entry.time, kTime) << entry.name;
    const bool run = entry.name == "run.cmd";
    EXPECT_EQ(entry.attributes, kAttributes | (run ? 0x40 : 0)) << entry.name;
    EXPECT_EQ(entry.runFlag, run ? 1 : 0) << entry.name;
  }
}

TEST_F(CabinetTest, NotificationDecidesPerEntry) {
  const fs::path cabinet = Path("three.cab");
  ASSERT_TRUE(Build(cabinet, {{"a.txt", "A"}, {"b.txt", "B"}, {"c.txt", "C"}}));

  ExtractLog skipping;
  skipping.folder = Path("skip");
  skipping.decisions["b.txt"] = Decision::kSkip;
  ERF error{};
  ASSERT_TRUE(Extract(cabinet, skipping, &error));
  EXPECT_THAT(skipping.offered, ElementsAre("a.txt", "b.txt", "c.txt"));
  EXPECT_THAT(FilesBelow(Path("skip")), UnorderedElementsAre("a.txt", "c.txt"));
  EXPECT_EQ(skipping.closed.size(), 2u);

  ExtractLog aborting;
  aborting.folder = Path("abort");
  aborting.decisions["b.txt"] = Decision::kAbort;
  EXPECT_FALSE(Extract(cabinet, aborting, &error));
  EXPECT_EQ(error.erfOper, FDIERROR_USER_ABORT);
  EXPECT_TRUE(error.fError);
  EXPECT_THAT(aborting.offered, ElementsAre("a.txt", "b.txt"));
  EXPECT_THAT(FilesBelow(Path("abort")), UnorderedElementsAre("a.txt"));
}

TEST_F(CabinetTest, EveryEntryNameIsOfferedToTheNotification) {
  const fs::path cabinet = Path("hostile.cab");
  const std::vector<std::string> names = {"good.txt",   "..\\evil",          "/abs",
                                          "C:\\x",     "sub\\..\\..\\up", "sub\\inner.txt"};
  // Each entry holds its own name.
  std::vector<vntest::CabinetEntry> entries;
  for (const std::string& name : names) entries.push_back({name, {name.begin(), name.end()}});
  vntest::CraftCabinet(cabinet, entries);

  // The notification alone decides: here it skips the names that climb out.
  ExtractLog log;
  log.folder = Path("out/deep");
  for (const char* unsafe : {"../evil", "/abs", "C:/x", "sub/../../up"})
    log.decisions[unsafe] = Decision::kSkip;
  ERF error{};
  ASSERT_TRUE(Extract(cabinet, log, &error));
  EXPECT_THAT(log.offered, ElementsAre("good.txt", "../evil", "/abs", "C:/x", "sub/../../up",
                                       "sub/inner.txt"));
  EXPECT_THAT(FilesBelow(machineRoot()),
              UnorderedElementsAreArray({"hostile.cab", "out/deep/good.txt", "out/deep/sub/inner.txt"}));
  EXPECT_EQ(ReadText(Path("out/deep/sub/inner.txt")), "sub\\inner.txt");
}

// Stores a little-endian 16- or 32-bit value into bytes at offset.
void Patch(std::string& bytes, size_t offset, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// Layouts that libgcab never finishes reading are refused before it sees them; each
// extraction runs in a child process, so one that hangs fails the test within seconds.
TEST_F(CabinetTest, InconsistentLayoutsFailPromptly) {
  // 72 bytes: a folder without compression and without data blocks, whose one file
  // claims 100 bytes.
  std::string unpacked(72, '\0');
  unpacked.replace(0, 4, "MSCF");
  Patch(unpacked, 8, 72, 4);     // cabinet size
  Patch(unpacked, 16, 44, 4);    // file table
  unpacked[24] = 3;              // format 1.3
  unpacked[25] = 1;
  Patch(unpacked, 26, 1, 2);     // one folder
  Patch(unpacked, 28, 1, 2);     // one file
  Patch(unpacked, 36, 72, 4);    // the folder's data starts at the end of the file
  Patch(unpacked, 44, 100, 4);   // the file's size
  unpacked.replace(60, 11, "packed2.dat");

  ASSERT_TRUE(Build(Path("good.cab"), {{"a.txt", SampleContent(1000)}}));
  const std::string good = ReadText(Path("good.cab"));
  constexpr size_t kFolderEntry = 36;
  constexpr size_t kFirstBlock = 36 + 8 + 16 + sizeof("a.txt");
  std::string lzx = good;
  Patch(lzx, kFolderEntry + 6, 0x1503, 2);
  std::string blockPastEnd = good;
  Patch(blockPastEnd, kFirstBlock + 4, 0xFFFF, 2);
  std::string fileBeyondFolder = good;
  Patch(fileBeyondFolder, 44, 1001, 4);
  std::string missingFolder = good;
  Patch(missingFolder, 44 + 8, 1, 2);

  const struct {
    const char* label;
    const std::string& bytes;
    int expected;
  } cases[] = {
      {"uncompressed folder without blocks", unpacked, FDIERROR_BAD_COMPR_TYPE},
      {"LZX folder", lzx, FDIERROR_BAD_COMPR_TYPE},
      {"data block past the end", blockPastEnd, FDIERROR_CORRUPT_CABINET},
      {"file beyond its folder's data", fileBeyondFolder, FDIERROR_CORRUPT_CABINET},
      {"file in a missing folder", missingFolder, FDIERROR_CORRUPT_CABINET},
  };
  for (const auto& c : cases) {
    WriteText(Path("crafted.cab"), c.bytes);
    vntest::ChildProcess child([&](vntest::ChildChannel&) {
      ExtractLog log;
      log.folder = Path("out");
      ERF error{};
      const bool refused = !Extract(Path("crafted.cab"), log, &error) &&
                           error.erfOper == c.expected && log.offered.empty();
      return refused ? 0 : 1;
    });
    EXPECT_EQ(child.Join(std::chrono::seconds(5)), 0) << c.label;
  }
  ExtractLog log;
  log.folder = Path("out");
  ERF error{};
  EXPECT_TRUE(Extract(Path("good.cab"), log, &error));
}

TEST_F(CabinetTest, ExtractionFailuresAreReported) {
  const fs::path cabinet = Path("good.cab");
  ASSERT_TRUE(Build(cabinet, {{"packed2.dat", SampleContent(100000)}}));
  const std::string bytes = ReadText(cabinet);
  WriteText(Path("text.cab"), "This is not a cabinet at all, just some text.");
  WriteText(Path("truncated.cab"), bytes.substr(0, bytes.size() / 2));
  std::string future = bytes;
  future[25] = 2;  // major format version
  WriteText(Path("future.cab"), future);

  const struct {
    const char* file;
    int expected;
  } cases[] = {
      {"missing.cab", FDIERROR_CABINET_NOT_FOUND},
      {"text.cab", FDIERROR_NOT_A_CABINET},
      {"future.cab", FDIERROR_UNKNOWN_CABINET_VERSION},
      {"truncated.cab", FDIERROR_CORRUPT_CABINET},
  };
  for (const auto& c : cases) {
    ExtractLog log;
    log.folder = Path("out");
    ERF error{};
    EXPECT_FALSE(Extract(Path(c.file), log, &error)) << c.file;
    EXPECT_EQ(error.erfOper, c.expected) << c.file;
    for (INT_PTR handle : log.handles) EXPECT_FALSE(IsOpen(handle)) << c.file;
  }
  FDICABINETINFO info{};
  EXPECT_FALSE(IsCabinet(Path("text.cab"), &info));
}

TEST_F(CabinetTest, TargetThatCannotBeWrittenFailsAndIsClosed) {
  const fs::path cabinet = Path("good.cab");
  ASSERT_TRUE(Build(cabinet, {{"a.txt", "A"}, {"b.txt", "B"}}));
  ExtractLog log;
  log.folder = Path("out");
  log.decisions["a.txt"] = Decision::kReadOnly;
  ERF error{};
  EXPECT_FALSE(Extract(cabinet, log, &error));
  EXPECT_EQ(error.erfOper, FDIERROR_TARGET_FILE);
  EXPECT_THAT(log.offered, ElementsAre("a.txt"));
  EXPECT_TRUE(log.closed.empty());
  ASSERT_EQ(log.handles.size(), 1u);
  EXPECT_FALSE(IsOpen(log.handles[0]));
}

TEST_F(CabinetTest, AddFileFailuresAreReported) {
  CCAB settings = PackageSettings(Path("never.cab"));
  BuildLog log;
  ERF error{};
  HFCI context = FCICreate(&error, FciPlaced, malloc, free, FciOpen, FciRead, FciWrite, FciClose,
                           FciSeek, FciDelete, FciTempFile, &settings, &log);
  ASSERT_NE(context, nullptr);
  const fs::path missing = Path("missing.dat");
  EXPECT_FALSE(FCIAddFile(context, missing.c_str(), "missing.dat", FALSE, FciNextCabinet, FciStatus,
                          FciOpenInfo, tcompTYPE_MSZIP));
  EXPECT_EQ(error.erfOper, FCIERR_OPEN_SRC);
  EXPECT_EQ(error.erfType, ENOENT);

  const fs::path present = Path("present.dat");
  WriteText(present, "data");
  constexpr TCOMP kLzx = 0x0003;
  EXPECT_FALSE(FCIAddFile(context, present.c_str(), "present.dat", FALSE, FciNextCabinet, FciStatus,
                          FciOpenInfo, kLzx));
  EXPECT_EQ(error.erfOper, FCIERR_BAD_COMPR_TYPE);
  EXPECT_TRUE(FCIDestroy(context));

  settings.cbReserveCFHeader = 20;
  EXPECT_EQ(FCICreate(&error, FciPlaced, malloc, free, FciOpen, FciRead, FciWrite, FciClose,
                      FciSeek, FciDelete, FciTempFile, &settings, &log),
            nullptr);
  EXPECT_EQ(error.erfOper, FCIERR_CAB_FORMAT_LIMIT);
  EXPECT_FALSE(fs::exists(Path("never.cab")));
}

TEST_F(CabinetTest, FailedFlushLeavesNoCabinet) {
  const struct {
    const char* label;
    std::function<void(CCAB&, BuildLog&)> arrange;
    int expected;
    int expectedErrno;
  } cases[] = {
      {"folder missing",
       [this](CCAB& s, BuildLog&) {
         std::snprintf(s.szCabPath, sizeof s.szCabPath, "%s/", Path("absent").c_str());
       },
       FCIERR_CAB_FILE, ENOENT},
      {"write fails", [](CCAB&, BuildLog& l) { l.openCabinetReadOnly = true; }, FCIERR_CAB_FILE,
       EBADF},
      {"status aborts", [](CCAB&, BuildLog& l) { l.abortOnStatus = true; }, FCIERR_USER_ABORT, 0},
      {"over the size limit", [](CCAB& s, BuildLog&) { s.cb = 100; }, FCIERR_CAB_FORMAT_LIMIT, 0},
  };
  for (const auto& c : cases) {
    const fs::path cabinet = Path("failed.cab");
    CCAB settings = PackageSettings(cabinet);
    BuildLog log;
    c.arrange(settings, log);
    ERF error{};
    EXPECT_FALSE(Build(settings, {{"packed2.dat", SampleContent(5000)}}, log, &error)) << c.label;
    EXPECT_EQ(error.erfOper, c.expected) << c.label;
    EXPECT_EQ(error.erfType, c.expectedErrno) << c.label;
    EXPECT_FALSE(fs::exists(cabinet)) << c.label;
  }
}

}  // namespace
