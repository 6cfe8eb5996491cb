#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "child_process.h"
#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

class FilesTest : public vntest::MachineRootTest {
 protected:
  std::u16string Path(std::u16string_view name) const {
    return winplat::PathJoin(winplat::Utf8ToWide(machineRoot().string()), name);
  }

  static void WriteText(const std::u16string& path, const std::string& text) {
    std::ofstream(winplat::NativePath(path), std::ios::binary) << text;
  }

  static std::string ReadText(const std::u16string& path) {
    std::ifstream file(winplat::NativePath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(FilesTest, CreateDispositionsReportExistingFiles) {
  const std::u16string path = Path(u"a.txt");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello", 5, &written, nullptr));
  EXPECT_EQ(written, 5u);
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  char buffer[16];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "hello");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(read, 0u);  // end of file
  DWORD high = 1;
  EXPECT_EQ(GetFileSize(file, &high), 5u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_BEGIN), 1u);
  ASSERT_TRUE(ReadFile(file, buffer, 2, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "el");
  CloseHandle(file);

  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);  // emptied
  CloseHandle(file);

  EXPECT_EQ(CreateFileW(Path(u"missing.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CreateFileW(Path(u"no/such/dir/x").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateFileW(Path(u"").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);  // the root folder itself
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritesAndDeletion) {
  const std::u16string path = Path(u"ro.txt");
  WriteText(path, "keep");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, MoveAndCopyRespectExistingTargets) {
  const std::u16string a = Path(u"a"), b = Path(u"b"), c = Path(u"c");
  WriteText(a, "A");
  WriteText(b, "B");
  EXPECT_FALSE(MoveFileW(a.c_str(), b.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadText(b), "B");
  ASSERT_TRUE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadText(b), "A");
  EXPECT_EQ(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(MoveFileW(a.c_str(), c.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(CopyFileW(b.c_str(), c.c_str(), TRUE));
  EXPECT_EQ(ReadText(c), "A");
  WriteText(a, "new");
  EXPECT_FALSE(CopyFileW(a.c_str(), c.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadText(c), "A");
  ASSERT_TRUE(CopyFileW(a.c_str(), c.c_str(), FALSE));
  EXPECT_EQ(ReadText(c), "new");
  EXPECT_FALSE(CopyFileW(Path(u"none").c_str(), c.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // A refused copy leaves nothing behind.
  const std::u16string folder = Path(u"dir");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_FALSE(CopyFileW(a.c_str(), folder.c_str(), FALSE));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(machineRoot())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c", "dir", "runtime", "temp"}));
}

TEST_F(FilesTest, FoldersReportWin32Errors) {
  const std::u16string folder = Path(u"f");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(Path(u"x/y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  WriteText(winplat::PathJoin(folder, u"inner"), "1");
  EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileW(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(RemoveDirectoryW(winplat::PathJoin(folder, u"inner").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);

  // The shell's delete takes a whole tree; the list ends with a second zero.
  ASSERT_TRUE(CreateDirectoryW(winplat::PathJoin(folder, u"sub").c_str(), nullptr));
  WriteText(winplat::PathJoin(folder, u"sub/deep"), "2");
  std::u16string list = folder + u'\0';
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = list.c_str();
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  EXPECT_EQ(SHFileOperationW(&operation), 0);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(SHFileOperationW(&operation), static_cast<int>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, FindListsMatchesWithoutRegardToCase) {
  for (const char16_t* name : {u"b.XML", u"a.xml", u"c.vns", u"noext"}) WriteText(Path(name), "");
  ASSERT_TRUE(CreateDirectoryW(Path(u"sub.xml").c_str(), nullptr));
  const auto list = [&](std::u16string_view pattern) {
    std::vector<std::u16string> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(Path(pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      found.push_back(data.cFileName);
    } while (FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return found;
  };
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(list(u"*.xml"), (Names{u"a.xml", u"b.XML", u"sub.xml"}));
  EXPECT_EQ(list(u"?.x*"), (Names{u"a.xml", u"b.XML"}));
  EXPECT_EQ(list(u"*"),
            (Names{u".", u"..", u"a.xml", u"b.XML", u"c.vns", u"noext", u"sub.xml", u"temp"}));
  EXPECT_EQ(list(u"*.*"), list(u"*"));
  EXPECT_TRUE(list(u"*.cab").empty());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(list(u"nodir/*").empty());
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(Path(u"sub.xml").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);
}

TEST_F(FilesTest, NamesResolveWithoutRegardToCaseAndKeepTheirStoredCase) {
  // Every call is made with "Defs/IDENTIFIERS.xml" for the stored "defs/Identifiers.xml".
  const std::u16string stored = Path(u"defs/Identifiers.xml");
  const std::u16string asked = Path(u"Defs/IDENTIFIERS.xml");
  struct Case {
    const char* call;
    std::function<bool()> run;
    std::vector<std::u16string> namesAfter;  // the folder's entries afterwards
  };
  const Case cases[] = {
      {"GetFileAttributesW",
       [&] { return GetFileAttributesW(asked.c_str()) == FILE_ATTRIBUTE_NORMAL; },
       {u"Identifiers.xml"}},
      {"CreateFileW OPEN_EXISTING",
       [&] {
         HANDLE file = CreateFileW(asked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         char text[8] = {};
         DWORD got = 0;
         const bool read = file != INVALID_HANDLE_VALUE && ReadFile(file, text, 7, &got, nullptr);
         CloseHandle(file);
         return read && std::string(text, got) == "stored";
       },
       {u"Identifiers.xml"}},
      {"CreateFileW CREATE_ALWAYS",
       [&] {
         HANDLE file = CreateFileW(asked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
         const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
         CloseHandle(file);
         return file != INVALID_HANDLE_VALUE && existed;
       },
       {u"Identifiers.xml"}},
      {"DeleteFileW", [&] { return DeleteFileW(asked.c_str()) != FALSE; }, {}},
      {"MoveFileExW from",
       [&] { return MoveFileExW(asked.c_str(), Path(u"DEFS/moved.xml").c_str(), 0) != FALSE; },
       {u"moved.xml"}},
      {"MoveFileExW onto, replacing",
       [&] {
         WriteText(Path(u"defs/new.xml"), "new");
         return MoveFileExW(Path(u"defs/new.xml").c_str(), asked.c_str(),
                            MOVEFILE_REPLACE_EXISTING) != FALSE &&
                ReadText(stored) == "new";
       },
       {u"Identifiers.xml"}},
      {"MoveFileExW onto itself changes the case",
       [&] { return MoveFileExW(stored.c_str(), asked.c_str(), 0) != FALSE; },
       {u"IDENTIFIERS.xml"}},
      {"CopyFileW from",
       [&] {
         return CopyFileW(asked.c_str(), Path(u"DEFS/copy.xml").c_str(), TRUE) != FALSE &&
                ReadText(Path(u"defs/copy.xml")) == "stored";
       },
       {u"Identifiers.xml", u"copy.xml"}},
      {"CopyFileW onto an existing file",
       [&] {
         return !CopyFileW(Path(u"defs/Identifiers.xml").c_str(), asked.c_str(), TRUE) &&
                GetLastError() == ERROR_FILE_EXISTS;
       },
       {u"Identifiers.xml"}},
      {"FindFirstFileW in the folder",
       [&] {
         WIN32_FIND_DATAW data;
         HANDLE search = FindFirstFileW(Path(u"DEFS/*.XML").c_str(), &data);
         const bool found =
             search != INVALID_HANDLE_VALUE && std::u16string(data.cFileName) == u"Identifiers.xml";
         FindClose(search);
         return found;
       },
       {u"Identifiers.xml"}},
      {"a new file takes the case it is given",
       [&] {
         WriteText(Path(u"DEFS/New.XML"), "");
         return GetFileAttributesW(Path(u"defs/new.xml").c_str()) == FILE_ATTRIBUTE_NORMAL;
       },
       {u"Identifiers.xml", u"New.XML"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    std::filesystem::remove_all(machineRoot() / "defs");
    ASSERT_TRUE(CreateDirectoryW(Path(u"defs").c_str(), nullptr));
    WriteText(stored, "stored");
    EXPECT_TRUE(c.run());
    std::set<std::u16string> names;
    for (const auto& entry : std::filesystem::directory_iterator(machineRoot() / "defs")) {
      names.insert(winplat::Utf8ToWide(entry.path().filename().string()));
    }
    EXPECT_EQ(names, std::set<std::u16string>(c.namesAfter.begin(), c.namesAfter.end()));
  }
  // Of two names differing in case, an exact match wins.
  std::ofstream(machineRoot() / "defs" / "identifiers.xml") << "exact";
  EXPECT_EQ(ReadText(Path(u"defs/identifiers.xml")), "exact");
  EXPECT_EQ(ReadText(stored), "stored");
}

TEST_F(FilesTest, ShareModesHeldByAnotherProcessRefuseUntilReleased) {
  const std::u16string held = Path(u"hppw.dat");
  const std::u16string other = Path(u"other.dat");
  struct Case {
    const char* call;
    std::function<BOOL()> run;
  };
  const Case cases[] = {
      {"DeleteFileW", [&] { return DeleteFileW(held.c_str()); }},
      {"MoveFileExW away", [&] { return MoveFileExW(held.c_str(), Path(u"moved").c_str(), 0); }},
      {"MoveFileExW onto",
       [&] { return MoveFileExW(other.c_str(), held.c_str(), MOVEFILE_REPLACE_EXISTING); }},
      {"CopyFileW onto", [&] { return CopyFileW(other.c_str(), held.c_str(), FALSE); }},
      {"CreateFileW share 0",
       [&] {
         HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
         return file != INVALID_HANDLE_VALUE && CloseHandle(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    WriteText(held, "held");
    WriteText(other, "other");
    vntest::ChildProcess holder([&](vntest::ChildChannel& channel) {
      HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return 1;
      channel.Report("held");
      if (channel.WaitForCommand() != "close" || !CloseHandle(file)) return 2;
      channel.Report("closed");
      return channel.WaitForCommand() == "end" ? 0 : 3;
    });
    ASSERT_EQ(holder.NextReport(vntest::kPatience), "held");
    EXPECT_FALSE(c.run());
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadText(held), "held");  // untouched
    holder.Send("close");
    ASSERT_EQ(holder.NextReport(vntest::kPatience), "closed");
    EXPECT_TRUE(c.run());
    holder.Send("end");
    EXPECT_EQ(holder.Join(), 0);
  }
}

TEST_F(FilesTest, ShareFlagsOfOpenHandlesDecideWhoElseMayOpen) {
  const std::u16string path = Path(u"QtaDefs.qtz");
  WriteText(path, "defs");
  const auto open = [&](DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE reader = open(GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  struct Case {
    DWORD access;
    DWORD share;
    bool opens;
  };
  const Case cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ, 0, false},                 // would deny the reader that is there
      {GENERIC_WRITE, FILE_SHARE_READ, false},  // the reader shares no writing
      {DELETE, FILE_SHARE_READ, false},
      {0, 0, true},  // no data access: no share check
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    SCOPED_TRACE(c.share);
    HANDLE second = open(c.access, c.share);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
    if (!c.opens) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    CloseHandle(second);
  }
  CloseHandle(reader);
  // A process that ends holds nothing.
  vntest::ChildProcess dies([&](vntest::ChildChannel& channel) {
    channel.Report(open(GENERIC_WRITE, 0) != INVALID_HANDLE_VALUE ? "held" : "failed");
    channel.WaitForCommand();
    return 0;
  });
  EXPECT_EQ(dies.NextReport(vntest::kPatience), "held");
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  dies.Kill();
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(FilesTest, TempNamesLiveInTheMachineTempFolder) {
  WCHAR folder[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  const std::u16string expected = winplat::Utf8ToWide((machineRoot() / "temp").string()) + u"/";
  ASSERT_EQ(length, expected.size());
  EXPECT_EQ(std::u16string(folder), expected);
  EXPECT_EQ(GetTempPathW(3, folder), expected.size() + 1);  // the size needed

  WCHAR first[MAX_PATH];
  WCHAR second[MAX_PATH];
  const UINT number = GetTempFileNameW(folder, u"GKRX", 0, first);
  ASSERT_NE(number, 0u);
  ASSERT_NE(GetTempFileNameW(folder, u"GKRX", 0, second), 0u);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  EXPECT_EQ(GetFileAttributesW(first), FILE_ATTRIBUTE_NORMAL);  // the file was made
  EXPECT_EQ(std::u16string(first), expected + winplat::FormatW(u"GKR%X.TMP", number));

  EXPECT_EQ(GetTempFileNameW(folder, u"qt", 0x1A2B, first), 0x1A2Bu);
  EXPECT_EQ(std::u16string(first), expected + u"qt1A2B.TMP");
  EXPECT_EQ(GetFileAttributesW(first), INVALID_FILE_ATTRIBUTES);  // only the name

  EXPECT_EQ(GetTempFileNameW(Path(u"missing").c_str(), u"x", 0, first), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST(Paths, ShellHelpersOnSlashPaths) {
  struct Case {
    std::u16string path;
    std::u16string parent;
    BOOL removed;
    std::u16string fileName;
  };
  const Case cases[] = {
      {u"/opt/vn/qtSvcPlg.dll", u"/opt/vn", TRUE, u"qtSvcPlg.dll"},
      {u"/opt", u"/", TRUE, u"opt"},
      {u"/", u"/", FALSE, u"/"},
      {u"name", u"", TRUE, u"name"},
      {u"dir/", u"dir", TRUE, u"dir/"},
      {u"", u"", FALSE, u""},
  };
  for (const Case& c : cases) {
    std::u16string buffer = c.path;
    EXPECT_EQ(PathRemoveFileSpecW(buffer.data()), c.removed) << winplat::WideToUtf8(c.path);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.parent) << winplat::WideToUtf8(c.path);
    EXPECT_EQ(std::u16string(PathFindFileNameW(c.path.c_str())), c.fileName);
  }
  std::u16string path = u"/a/b/c.txt";
  PathStripPathW(path.data());
  EXPECT_EQ(std::u16string(path.c_str()), u"c.txt");
  EXPECT_EQ(winplat::PathJoin(u"/a/", u"/b"), u"/a/b");
  EXPECT_EQ(winplat::PathJoin(u"/", u"isolate.ini"), u"/isolate.ini");
  EXPECT_EQ(winplat::PathJoin(u"", u"x"), u"x");
  std::u16string folder = u"/a";
  winplat::PathAddSeparator(folder);
  winplat::PathAddSeparator(folder);
  EXPECT_EQ(folder, u"/a/");
}

}  // namespace
