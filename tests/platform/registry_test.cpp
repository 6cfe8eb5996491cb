#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "machine_root.h"
#include "polling.h"
#include "winplat/winplat.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(std::u16string_view text) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  return Bytes(data, data + text.size() * sizeof(char16_t));
}

// An open key, closed at the end of the scope.
class Key {
 public:
  Key(HKEY root, const char16_t* path, DWORD access = KEY_ALL_ACCESS) {
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key_, nullptr),
              ERROR_SUCCESS)
        << winplat::WideToUtf8(path);
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  HKEY get() const { return key_; }
  // Lets go of a key closed otherwise.
  void Forget() { key_ = nullptr; }
  // Closes the key before the scope ends.
  void Close() {
    RegCloseKey(key_);
    key_ = nullptr;
  }

  LONG Set(const char16_t* name, DWORD type, const Bytes& data) const {
    return RegSetValueExW(key_, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
  }

 private:
  HKEY key_ = nullptr;
};

// An unnamed auto-reset event.
class Event {
 public:
  Event() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(event_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  HANDLE get() const { return event_; }
  bool Signalled(DWORD waitMs = 0) const {
    return WaitForSingleObject(event_, waitMs) == WAIT_OBJECT_0;
  }

 private:
  HANDLE event_;
};

// The type and bytes of a value; type REG_NONE when it cannot be read.
struct Read {
  DWORD type = REG_NONE;
  Bytes data;
};

Read ReadValue(HKEY root, const char16_t* path, const char16_t* name) {
  HKEY key = nullptr;
  Read read;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return read;
  DWORD size = 0;
  DWORD type = REG_NONE;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    read.data.resize(size);
    if (RegQueryValueExW(key, name, nullptr, &type, read.data.data(), &size) ==
        ERROR_SUCCESS) {
      read.type = type;
    }
  }
  RegCloseKey(key);
  return read;
}

// The names of the subkeys of key, in enumeration order.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[260];
  DWORD length = 260;
  for (DWORD index = 0; RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr,
                                      nullptr) == ERROR_SUCCESS;
       ++index, length = 260) {
    names.emplace_back(name, length);
  }
  return names;
}

struct TypedValue {
  const char16_t* name;
  DWORD type;
  Bytes data;
};

std::vector<TypedValue> ValuesOfEveryType() {
  return {
      {u"Caption", REG_SZ, BytesOf(std::u16string_view(u"Halden Toolbar", 15))},
      {u"Folder", REG_EXPAND_SZ, BytesOf(std::u16string_view(u"%INSTALLDIR%\\x", 15))},
      {u"Blob", REG_BINARY, {0x00, 0xFF, 0x10, 0x00}},
      {u"Empty", REG_BINARY, {}},
      {u"Count", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"List", REG_MULTI_SZ, BytesOf(std::u16string_view(u"a\0bc\0\0", 6))},
      {u"", REG_SZ, BytesOf(u"default")},  // the default value, stored without terminator
  };
}

class RegistryTest : public vntest::MachineRootTest {};

TEST_F(RegistryTest, ValuesOfEveryTypeOutliveTheirWriterAndReachAnotherProcess) {
  vntest::ChildProcess writer([](vntest::ChildChannel&) {
    Key key(HKEY_LOCAL_MACHINE, u"Software\\Taldric\\Kept");
    for (const auto& value : ValuesOfEveryType()) {
      if (key.Set(value.name, value.type, value.data) != ERROR_SUCCESS) return 1;
    }
    return 0;
  });
  ASSERT_EQ(writer.Join(), 0);

  for (const auto& value : ValuesOfEveryType()) {
    const Read read = ReadValue(HKEY_LOCAL_MACHINE, u"Software\\Taldric\\Kept", value.name);
    EXPECT_EQ(read.type, value.type) << winplat::WideToUtf8(value.name);
    EXPECT_EQ(read.data, value.data) << winplat::WideToUtf8(value.name);
  }

  Key key(HKEY_LOCAL_MACHINE, u"Software\\Taldric\\Kept");
  ASSERT_EQ(key.Set(u"FromParent", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
  vntest::ChildProcess reader([](vntest::ChildChannel&) {
    const Read read = ReadValue(HKEY_LOCAL_MACHINE, u"Software\\Taldric\\Kept", u"FromParent");
    return read.type == REG_DWORD && read.data == Bytes{7, 0, 0, 0} ? 0 : 1;
  });
  EXPECT_EQ(reader.Join(), 0);
}

TEST_F(RegistryTest, QueriesGiveSizesInBytesAndRefuseShortBuffers) {
  Key key(HKEY_LOCAL_MACHINE, u"Software\\Sizes");
  const Bytes text = BytesOf(std::u16string_view(u"Gr\u00fc\u00dfe", 6));  // terminated
  ASSERT_EQ(key.Set(u"Text", REG_SZ, text), ERROR_SUCCESS);

  DWORD type = REG_NONE;
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(key.get(), u"Text", nullptr, &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 12u);

  Bytes buffer(11, 0xAA);
  size = 11;
  EXPECT_EQ(RegQueryValueExW(key.get(), u"text", nullptr, nullptr, buffer.data(), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 12u);

  buffer.assign(12, 0);
  EXPECT_EQ(RegQueryValueExW(key.get(), u"TEXT", nullptr, nullptr, buffer.data(), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(buffer, text);

  // The narrow form is UTF-8 with its size in bytes, terminator included.
  size = 0;
  ASSERT_EQ(RegQueryValueExA(key.get(), "Text", nullptr, &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  std::string narrow(7, '\xAA');
  size = 7;
  EXPECT_EQ(RegQueryValueExA(key.get(), "Text", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(narrow.data()), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  narrow.assign(8, '\0');
  EXPECT_EQ(RegQueryValueExA(key.get(), "Text", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(narrow.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(narrow, std::string("Gr\xC3\xBC\xC3\x9F" "e", 8));

  EXPECT_EQ(RegQueryValueExW(key.get(), u"Missing", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirCase) {
  { Key beta(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Beta"); }
  { Key alpha(HKEY_LOCAL_MACHINE, u"SOFTWARE\\vendor\\alpha"); }
  HKEY vendor = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\VENDOR", 0, KEY_READ, &vendor),
            ERROR_SUCCESS);

  EXPECT_EQ(SubkeyNames(vendor), (std::vector<std::u16string>{u"alpha", u"Beta"}));
  WCHAR name[260];
  DWORD length = 4;  // "Beta" needs 5 characters with its terminator
  EXPECT_EQ(RegEnumKeyExW(vendor, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  length = 260;
  EXPECT_EQ(RegEnumKeyExW(vendor, 2, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  // Values enumerate in creation order; a rewrite keeps the first spelling and place.
  {
    Key key(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Beta");
    ASSERT_EQ(key.Set(u"Zeta", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(key.Set(u"Alpha", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(key.Set(u"ZETA", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
  }
  HKEY beta = nullptr;
  ASSERT_EQ(RegOpenKeyExW(vendor, u"BETA", 0, KEY_READ, &beta), ERROR_SUCCESS);
  std::vector<std::pair<std::u16string, uint8_t>> values;
  BYTE data[4];
  DWORD size = sizeof(data);
  length = 260;
  for (DWORD index = 0;
       RegEnumValueW(beta, index, name, &length, nullptr, nullptr, data, &size) ==
       ERROR_SUCCESS;
       ++index, length = 260, size = sizeof(data)) {
    values.emplace_back(std::u16string(name, length), data[0]);
  }
  EXPECT_EQ(values, (std::vector<std::pair<std::u16string, uint8_t>>{{u"Zeta", 3},
                                                                       {u"Alpha", 2}}));
  RegCloseKey(beta);
  RegCloseKey(vendor);

  // Beyond ASCII too, in key and value names.
  {
    Key key(HKEY_LOCAL_MACHINE, u"Software\\M\u00fcller\\\u00c9t\u00e9");
    ASSERT_EQ(key.Set(u"\u00c4nderung", REG_DWORD, {4, 0, 0, 0}), ERROR_SUCCESS);
  }
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M\u00dcLLER\\\u00e9T\u00c9",
                      u"\u00e4NDERUNG")
                .data,
            (Bytes{4, 0, 0, 0}));
  Key mueller(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M\u00dcLLER");
  EXPECT_EQ(SubkeyNames(mueller.get()), (std::vector<std::u16string>{u"\u00c9t\u00e9"}));
}

TEST_F(RegistryTest, RefusalsCarryTheirWin32Codes) {
  { Key parent(HKEY_LOCAL_MACHINE, u"Software\\Parent\\Child"); }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Absent", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  Key reader(HKEY_LOCAL_MACHINE, u"Software\\Parent", KEY_READ);
  EXPECT_EQ(reader.Set(u"x", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
  Key notifier(HKEY_LOCAL_MACHINE, u"Software\\Parent", KEY_NOTIFY);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(notifier.get(), u"x", nullptr, nullptr, nullptr, &size),
            ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Absent"), ERROR_FILE_NOT_FOUND);
  Key child(HKEY_LOCAL_MACHINE, u"Software\\Parent\\Child");
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Parent\\Child"), ERROR_SUCCESS);
  EXPECT_EQ(child.Set(u"x", REG_DWORD, {1, 0, 0, 0}), ERROR_KEY_DELETED);

  const HKEY closed = reader.get();
  reader.Close();
  EXPECT_EQ(RegQueryValueExW(closed, u"x", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AccessDeniedSwitchRefusesExactlyItsKey) {
  { Key inner(HKEY_LOCAL_MACHINE, u"Software\\Locked\\Inner"); }
  ASSERT_EQ(winplat::SetRegistryAccessDenied(HKEY_LOCAL_MACHINE, u"software\\locked", true),
            ERROR_SUCCESS);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Locked", 0, KEY_READ, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Locked", 0, nullptr, 0, KEY_READ,
                            nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Locked\\Inner", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);

  ASSERT_EQ(winplat::SetRegistryAccessDenied(HKEY_LOCAL_MACHINE, u"Software\\Locked", false),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Locked", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, CurrentUserIsTheUsersHiveOfTheProcessSid) {
  const std::u16string sid = winplat::CurrentUserSid();
  EXPECT_EQ(winplat::SidFromUid(0), u"S-1-5-21-0-0-0-1000");
  {
    Key key(HKEY_CURRENT_USER, u"Software\\Microsoft\\Internet Explorer");
    ASSERT_EQ(key.Set(u"Mine", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
  }
  { Key classes(HKEY_USERS, (sid + u"_Classes").c_str()); }
  const std::u16string path = sid + u"\\Software\\Microsoft\\Internet Explorer";
  EXPECT_EQ(ReadValue(HKEY_USERS, path.c_str(), u"Mine").data, (Bytes{5, 0, 0, 0}));

  EXPECT_EQ(SubkeyNames(HKEY_USERS), (std::vector<std::u16string>{sid, sid + u"_Classes"}));
}

TEST_F(RegistryTest, WatchesFireOnTheChangesTheirFilterNames) {
  struct Case {
    const char* what;
    bool subtree;
    DWORD filter;
    std::function<void()> change;
    bool fires;
  };
  const auto setValue = [](const char16_t* path) {
    return [path] { Key(HKEY_LOCAL_MACHINE, path).Set(u"v", REG_DWORD, {1, 0, 0, 0}); };
  };
  const auto createKey = [](const char16_t* path) {
    return [path] { Key(HKEY_LOCAL_MACHINE, path); };
  };
  const Case cases[] = {
      {"value set at the key", false, REG_NOTIFY_CHANGE_LAST_SET, setValue(u"Software\\W"),
       true},
      {"value deleted at the key", false, REG_NOTIFY_CHANGE_LAST_SET,
       [] {
         Key key(HKEY_LOCAL_MACHINE, u"Software\\W");
         RegDeleteValueW(key.get(), u"old");
       },
       true},
      {"subkey created", false, REG_NOTIFY_CHANGE_NAME, createKey(u"Software\\W\\New"), true},
      {"subkey deleted", false, REG_NOTIFY_CHANGE_NAME,
       [] { RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\W\\Child"); }, true},
      {"subkey created, values watched", false, REG_NOTIFY_CHANGE_LAST_SET,
       createKey(u"Software\\W\\New"), false},
      {"value set below, key alone watched", false, REG_NOTIFY_CHANGE_LAST_SET,
       setValue(u"Software\\W\\Child"), false},
      {"value set below, subtree watched", true, REG_NOTIFY_CHANGE_LAST_SET,
       setValue(u"Software\\W\\Child"), true},
      {"value set at a key whose name extends the watched one", true,
       REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, setValue(u"Software\\WX"), false},
      {"watched key deleted", false, REG_NOTIFY_CHANGE_LAST_SET,
       [] {
         RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\W\\Child");
         RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\W");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\W\\New");
    {
      Key child(HKEY_LOCAL_MACHINE, u"Software\\W\\Child");
      Key key(HKEY_LOCAL_MACHINE, u"Software\\W");
      ASSERT_EQ(key.Set(u"old", REG_DWORD, {0, 0, 0, 0}), ERROR_SUCCESS);
    }
    Event event;
    Key watched(HKEY_LOCAL_MACHINE, u"Software\\W", KEY_NOTIFY);
    ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), c.subtree, c.filter, event.get(), TRUE),
              ERROR_SUCCESS);
    c.change();
    EXPECT_EQ(event.Signalled(), c.fires);
  }
}

TEST_F(RegistryTest, SubtreeWatchFiresOnceUntilArmedAgain) {
  Key grandchild(HKEY_LOCAL_MACHINE, u"Software\\Mozilla\\Mozilla Firefox\\3.6\\Main");
  Key watched(HKEY_LOCAL_MACHINE, u"Software\\Mozilla\\Mozilla Firefox", KEY_NOTIFY);
  Event event;
  const auto arm = [&] {
    return RegNotifyChangeKeyValue(watched.get(), TRUE, REG_NOTIFY_CHANGE_LAST_SET,
                                   event.get(), TRUE);
  };

  ASSERT_EQ(arm(), ERROR_SUCCESS);
  ASSERT_EQ(grandchild.Set(u"Install Directory", REG_SZ, BytesOf(u"/opt/a")), ERROR_SUCCESS);
  EXPECT_TRUE(event.Signalled());
  ASSERT_EQ(grandchild.Set(u"Install Directory", REG_SZ, BytesOf(u"/opt/b")), ERROR_SUCCESS);
  EXPECT_FALSE(event.Signalled(300));

  ASSERT_EQ(arm(), ERROR_SUCCESS);
  ASSERT_EQ(grandchild.Set(u"Install Directory", REG_SZ, BytesOf(u"/opt/c")), ERROR_SUCCESS);
  EXPECT_TRUE(event.Signalled());
}

TEST_F(RegistryTest, ArmingAgainWithTheSameEventReplacesTheWatch) {
  Key watched(HKEY_LOCAL_MACHINE, u"Software\\Replaced");
  Event event;
  ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), FALSE, REG_NOTIFY_CHANGE_NAME, event.get(),
                                    TRUE),
            ERROR_SUCCESS);
  ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET,
                                    event.get(), TRUE),
            ERROR_SUCCESS);
  { Key sub(HKEY_LOCAL_MACHINE, u"Software\\Replaced\\Sub"); }
  EXPECT_FALSE(event.Signalled());
  ASSERT_EQ(watched.Set(u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_TRUE(event.Signalled());
}

TEST_F(RegistryTest, HandlesOfADeletedKeyAnswerKeyDeletedAlsoAfterTheKeyIsMadeAgain) {
  Key old(HKEY_LOCAL_MACHINE, u"Software\\Gone");
  ASSERT_EQ(old.Set(u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  Event event;
  ASSERT_EQ(
      RegNotifyChangeKeyValue(old.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, event.get(), TRUE),
      ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Gone"), ERROR_SUCCESS);
  EXPECT_TRUE(event.Signalled());  // deleting a watched key fires its watch

  const auto everyCall = [&](const char* when) {
    SCOPED_TRACE(when);
    BYTE data[4];
    DWORD size = sizeof(data);
    WCHAR name[64];
    DWORD length = 64;
    HKEY sub = nullptr;
    EXPECT_EQ(RegQueryValueExW(old.get(), u"v", nullptr, nullptr, data, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(old.Set(u"v", REG_DWORD, {2, 0, 0, 0}), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueW(old.get(), u"v"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(old.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    length = 64;
    EXPECT_EQ(RegEnumValueW(old.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExW(old.get(), u"", 0, KEY_READ, &sub), ERROR_KEY_DELETED);
    EXPECT_EQ(
        RegCreateKeyExW(old.get(), u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        ERROR_KEY_DELETED);
    EXPECT_EQ(
        RegNotifyChangeKeyValue(old.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, event.get(), TRUE),
        ERROR_KEY_DELETED);
  };
  everyCall("after the delete");
  Key again(HKEY_LOCAL_MACHINE, u"Software\\Gone");
  ASSERT_EQ(again.Set(u"v", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
  everyCall("after the key was made again");
  EXPECT_FALSE(event.Signalled());
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, u"Software\\Gone", u"v").data, (Bytes{3, 0, 0, 0}));
  EXPECT_EQ(RegCloseKey(old.get()), ERROR_SUCCESS);
  old.Forget();
}

TEST_F(RegistryTest, ClosingAWatchedKeySignalsItsWatchOnce) {
  Key writer(HKEY_LOCAL_MACHINE, u"Software\\Closed");
  Key watched(HKEY_LOCAL_MACHINE, u"Software\\Closed", KEY_NOTIFY);
  Key unwatched(HKEY_LOCAL_MACHINE, u"Software\\Closed", KEY_NOTIFY);
  Event event;
  ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), TRUE, REG_NOTIFY_CHANGE_LAST_SET,
                                    event.get(), TRUE),
            ERROR_SUCCESS);
  unwatched.Close();
  EXPECT_FALSE(event.Signalled());
  watched.Close();
  EXPECT_TRUE(event.Signalled());
  ASSERT_EQ(writer.Set(u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_FALSE(event.Signalled(400));
}

TEST_F(RegistryTest, ValueSetByAnotherProcessWakesTheWatch) {
  Key watched(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Internet Explorer\\Toolbar");
  Event event;
  ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), TRUE, REG_NOTIFY_CHANGE_LAST_SET,
                                    event.get(), TRUE),
            ERROR_SUCCESS);
  // Changes made before the watch was armed never wake it, from any process.
  EXPECT_FALSE(event.Signalled(400));

  vntest::ChildProcess writer([](vntest::ChildChannel&) {
    Key key(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Internet Explorer\\Toolbar");
    return key.Set(u"{7FEBEFE3-6B19-4349-98D2-FFB09D4B49CA}", REG_SZ, BytesOf(u"Other")) ==
                   ERROR_SUCCESS
               ? 0
               : 1;
  });
  ASSERT_EQ(writer.Join(), 0);
  EXPECT_TRUE(event.Signalled(vntest::kPatienceMs));
  EXPECT_FALSE(event.Signalled(400));
}

TEST_F(RegistryTest, AWatchSeesChangesOfAnotherProcessThatWatchesToo) {
  // The child starts its watcher thread only after the fork, as the parent does.
  vntest::ChildProcess writer([](vntest::ChildChannel& channel) {
    if (channel.WaitForCommand() != "write") return 1;
    Key key(HKEY_LOCAL_MACHINE, u"Software\\Mozilla\\Firefox");
    Event own;
    if (RegNotifyChangeKeyValue(key.get(), FALSE, REG_NOTIFY_CHANGE_NAME, own.get(), TRUE) !=
            ERROR_SUCCESS ||
        key.Set(u"CurrentVersion", REG_SZ, BytesOf(u"3.6")) != ERROR_SUCCESS) {
      return 2;
    }
    channel.Report("written");
    // Its own watch names other changes; it stays armed until the end.
    return channel.WaitForCommand() == "end" && !own.Signalled() ? 0 : 3;
  });
  Key watched(HKEY_LOCAL_MACHINE, u"Software\\Mozilla\\Firefox", KEY_NOTIFY);
  Event event;
  ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET,
                                    event.get(), TRUE),
            ERROR_SUCCESS);
  writer.Send("write");
  ASSERT_EQ(writer.NextReport(vntest::kPatience), "written");
  EXPECT_TRUE(event.Signalled(vntest::kPatienceMs));
  writer.Send("end");
  EXPECT_EQ(writer.Join(), 0);
}

TEST_F(RegistryTest, DelayedMovesAreRecordedAsPendingFileRenameOperations) {
  ASSERT_TRUE(MoveFileExW(u"/tmp/new.dat", u"/tmp/old.dat", MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(u"/tmp/gone.dat", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  const Read read = ReadValue(HKEY_LOCAL_MACHINE,
                              u"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                              u"PendingFileRenameOperations");
  EXPECT_EQ(read.type, static_cast<DWORD>(REG_MULTI_SZ));
  // Each path with its terminator, an empty target for the deletion, the closing empty
  // string.
  static const char16_t kExpected[] =
      u"\\??\\/tmp/new.dat\0\\??\\/tmp/old.dat\0\\??\\/tmp/gone.dat\0\0";
  EXPECT_EQ(read.data, BytesOf(std::u16string_view(kExpected, std::size(kExpected))));
}

}  // namespace

namespace {

// Writes `count` DWORD values "<prefix><i>" = i into HKLM\Software\Concurrent; false at
// the first write that fails.
bool WriteNumberedValues(const std::u16string& prefix, int count) {
  Key key(HKEY_LOCAL_MACHINE, u"Software\\Concurrent");
  for (int i = 0; i < count; ++i) {
    const std::u16string name = prefix + winplat::Utf8ToWide(std::to_string(i));
    const Bytes data = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0};
    if (key.Set(name.c_str(), REG_DWORD, data) != ERROR_SUCCESS) return false;
  }
  return true;
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoWrite) {
  constexpr int kWrites = 300;
  vntest::ChildProcess child([](vntest::ChildChannel& channel) {
    if (channel.WaitForCommand() != "go") return 2;
    return WriteNumberedValues(u"child", kWrites) ? 0 : 1;
  });
  child.Send("go");
  EXPECT_TRUE(WriteNumberedValues(u"parent", kWrites));
  ASSERT_EQ(child.Join(), 0);

  for (const std::u16string prefix : {u"parent", u"child"}) {
    for (int i = 0; i < kWrites; ++i) {
      const std::u16string name = prefix + winplat::Utf8ToWide(std::to_string(i));
      const Read read = ReadValue(HKEY_LOCAL_MACHINE, u"Software\\Concurrent", name.c_str());
      EXPECT_EQ(read.data, (Bytes{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0}))
          << winplat::WideToUtf8(name);
    }
  }
}

}  // namespace
