// The vnhost command line run as a separate process over the test's machine root: what
// reg, settings, expand, job and trace print on standard output, their one-line errors on
// standard error, and their exit status (0 done, 1 failed, 2 bad arguments).
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "machine_root.h"
#include "winplat/guid.h"
#include "winplat/registry.h"
#include "winplat/text.h"
#include "winplat/trace.h"
#include "winplat/trace_control.h"

extern char** environ;

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

struct Outcome {
  int status = -1;  // exit status, or -1 when vnhost did not exit normally
  std::string out;
  std::string err;
};

// Owns one end of a pipe.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Runs the vnhost beside the test binary with `args`, collecting both output streams.
Outcome RunVnhost(const std::vector<std::string>& args) {
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vnhost").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return {};
  Fd outRead(outPipe[0]), outWrite(outPipe[1]);
  if (pipe(errPipe) != 0) return {};
  Fd errRead(errPipe[0]), errWrite(errPipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, outRead.get());
  posix_spawn_file_actions_addclose(&actions, errRead.get());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  outWrite.Close();
  errWrite.Close();
  if (spawned != 0) return {};

  Outcome outcome;
  std::array<pollfd, 2> fds{{{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&outcome.out, &outcome.err};
  const auto deadline = std::chrono::steady_clock::now() + vntest::kPatience;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);  // reaped below; its output so far stays in the outcome
      break;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
      break;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> chunk;
      const ssize_t got = read(fds[i].fd, chunk.data(), chunk.size());
      if (got > 0) {
        sinks[i]->append(chunk.data(), static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;  // closed by the child; the Fd closes it
      }
    }
  }
  const int status = vntest::ReapProcess(pid);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

Bytes Utf16Bytes(const std::u16string& units) {
  const auto* first = reinterpret_cast<const uint8_t*>(units.data());
  return Bytes(first, first + units.size() * sizeof(char16_t));
}

// The type and bytes of a value as the platform registry of this process reads them.
struct StoredValue {
  LONG result = -1;
  DWORD type = REG_NONE;
  Bytes data;
};

StoredValue QueryValue(HKEY root, const std::u16string& path, const std::u16string& name) {
  StoredValue stored;
  HKEY key = nullptr;
  stored.result = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
  if (stored.result != ERROR_SUCCESS) return stored;
  DWORD size = 0;
  stored.result = RegQueryValueExW(key, name.c_str(), nullptr, &stored.type, nullptr, &size);
  stored.data.resize(size);
  if (stored.result == ERROR_SUCCESS) {
    stored.result = RegQueryValueExW(key, name.c_str(), nullptr, &stored.type,
                                     stored.data.data(), &size);
  }
  RegCloseKey(key);
  return stored;
}

size_t LineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The command's words, for failure messages.
std::string Words(const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& arg : args) words += arg + ' ';
  return words;
}

class HostCommandsTest : public vntest::MachineRootTest {
 protected:
  // vnhost --machine <this test's machine root> args...
  Outcome Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--machine", machineRoot().string()});
    return RunVnhost(args);
  }

  // Runs a command that must succeed silently on standard error.
  std::string RunOk(const std::vector<std::string>& args) const {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 0) << Words(args) << outcome.err;
    EXPECT_EQ(outcome.err, "") << Words(args);
    return outcome.out;
  }

  // Runs a command that must fail with `status` and exactly one line on standard error
  // that holds `message`, printing nothing on standard output.
  void RunFailing(const std::vector<std::string>& args, int status,
                  const std::string& message) const {
    SCOPED_TRACE(Words(args));
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(LineCount(outcome.err), 1u) << outcome.err;
    EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
  }
};

TEST_F(HostCommandsTest, RegSetValuesReadBackThroughGetListAndThePlatformRegistry) {
  struct Case {
    std::string type;
    std::string name;
    std::string text;  // as set takes it and get prints it
    DWORD regType;
    Bytes stored;
    std::string listLine;
  };
  const Case cases[] = {
      {"sz", "Text", "a \"b\" C:\\x", REG_SZ, Utf16Bytes(u"a \"b\" C:\\x\0"s),
       "\"Text\"=\"a \\\"b\\\" C:\\\\x\""},
      {"sz", "", "default", REG_SZ, Utf16Bytes(u"default\0"s), "@=\"default\""},
      {"sz", "Umlaut", "gr\xC3\xBC\xC3\x9F" "e", REG_SZ, Utf16Bytes(u"gr\u00FC\u00DFe\0"s),
       "\"Umlaut\"=\"gr\xC3\xBC\xC3\x9F" "e\""},
      {"expand_sz", "Logs", "%APPDATA%\\logs", REG_EXPAND_SZ, Utf16Bytes(u"%APPDATA%\\logs\0"s),
       "\"Logs\"=expand:\"%APPDATA%\\\\logs\""},
      {"dword", "Count", "42", REG_DWORD, {0x2a, 0, 0, 0}, "\"Count\"=dword:0000002a"},
      {"dword", "Max", "4294967295", REG_DWORD, {0xff, 0xff, 0xff, 0xff},
       "\"Max\"=dword:ffffffff"},
      {"binary", "Blob", "00ff10", REG_BINARY, {0x00, 0xff, 0x10}, "\"Blob\"=hex:00,ff,10"},
      {"binary", "Empty", "", REG_BINARY, {}, "\"Empty\"=hex:"},
      {"multi_sz", "List", "one|two", REG_MULTI_SZ, Utf16Bytes(u"one\0two\0\0"s),
       "\"List\"=multi:\"one\",\"two\""},
  };
  const std::string key = "HKLM\\SOFTWARE\\Tests";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.name);
    RunOk({"reg", "set", key, c.name, c.text, "--type", c.type});
    EXPECT_EQ(RunOk({"reg", "get", key, c.name}), c.text + "\n");
    const StoredValue stored =
        QueryValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tests", winplat::Utf8ToWide(c.name));
    ASSERT_EQ(stored.result, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, c.regType);
    EXPECT_EQ(stored.data, c.stored);
  }
  const std::string listed = RunOk({"reg", "list", key});
  for (const Case& c : cases) {
    EXPECT_NE(listed.find("\n" + c.listLine + "\n"), std::string::npos) << c.listLine;
  }
  EXPECT_EQ(LineCount(listed), std::size(cases) + 1);
}

TEST_F(HostCommandsTest, RegListPrintsTheKeyAndEverythingBelowIt) {
  RunOk({"reg", "set", "HKLM\\SOFTWARE\\Top", "B", "2", "--type", "dword"});
  RunOk({"reg", "set", "HKLM\\SOFTWARE\\Top", "A", "first"});
  RunOk({"reg", "set", "HKLM\\SOFTWARE\\Top\\Zeta", "Z", "z"});
  RunOk({"reg", "set", "HKLM\\SOFTWARE\\Top\\Alpha\\Inner"});  // a key without values
  EXPECT_EQ(RunOk({"reg", "list", "HKLM\\SOFTWARE\\Top"}),
            "[HKLM\\SOFTWARE\\Top]\n"
            "\"B\"=dword:00000002\n"
            "\"A\"=\"first\"\n"
            "[HKLM\\SOFTWARE\\Top\\Alpha]\n"
            "[HKLM\\SOFTWARE\\Top\\Alpha\\Inner]\n"
            "[HKLM\\SOFTWARE\\Top\\Zeta]\n"
            "\"Z\"=\"z\"\n");

  // HKCU is the user's hive under HKU, also for the platform registry of this process.
  RunOk({"reg", "set", "HKCU\\Software\\Mine", "V", "7", "--type", "dword"});
  const std::string userKey = "HKU\\" + winplat::WideToUtf8(winplat::CurrentUserSid()) +
                              "\\Software\\Mine";
  EXPECT_EQ(RunOk({"reg", "list", userKey}), "[" + userKey + "]\n\"V\"=dword:00000007\n");
  const StoredValue stored = QueryValue(HKEY_CURRENT_USER, u"Software\\Mine", u"V");
  EXPECT_EQ(stored.result, ERROR_SUCCESS);
  EXPECT_EQ(stored.data, (Bytes{7, 0, 0, 0}));
}

TEST_F(HostCommandsTest, RegDeleteRemovesValuesThenKeys) {
  const std::string key = "HKLM\\SOFTWARE\\Gone";
  RunOk({"reg", "set", key, "Keep", "k"});
  RunOk({"reg", "set", key, "Drop", "d"});
  RunOk({"reg", "set", key + "\\Child", "C", "c"});

  RunOk({"reg", "delete", key, "Drop"});
  RunFailing({"reg", "get", key, "Drop"}, 1, "error 2");
  EXPECT_EQ(RunOk({"reg", "get", key, "Keep"}), "k\n");
  RunFailing({"reg", "delete", key, "Drop"}, 1, "error 2");

  RunFailing({"reg", "delete", key}, 1, "error 5");  // it has a subkey
  RunOk({"reg", "deny", key + "\\Child"});
  RunFailing({"reg", "delete", key + "\\Child"}, 1, "error 5");
  RunFailing({"reg", "set", key + "\\Child", "C", "x"}, 1, "error 5");
  RunOk({"reg", "allow", key + "\\Child"});
  RunOk({"reg", "delete", key + "\\Child"});
  RunOk({"reg", "delete", key});
  RunFailing({"reg", "list", key}, 1, "error 2");
  EXPECT_EQ(QueryValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Gone", u"Keep").result,
            ERROR_FILE_NOT_FOUND);
}

TEST_F(HostCommandsTest, FailuresAndBadArgumentsGiveTheirStatusAndOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"reg", "get", "HKLM\\SOFTWARE\\Missing", "Name"}, 1, "error 2 (not found)"},
      {{"reg", "list", "HKU\\S-1-5-21-0-0-0-1\\Missing"}, 1, "error 2"},
      {{"reg", "frob", "HKLM\\SOFTWARE\\X"}, 2, "usage:"},
      {{"reg", "get"}, 2, "usage:"},
      {{"reg", "get", "HKLM\\SOFTWARE\\X"}, 2, "usage:"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N"}, 2, "usage:"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "v", "--type", "word"}, 2, "usage:"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "v", "--type"}, 2, "usage:"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "12x", "--type", "dword"}, 2, "'12x' is no dword"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "-1", "--type", "dword"}, 2, "is no dword"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "0x100000000", "--type", "dword"}, 2,
       "is no dword"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "0g", "--type", "binary"}, 2, "is no binary"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "abc", "--type", "binary"}, 2, "is no binary"},
      {{"reg", "set", "HKLM\\SOFTWARE\\X", "N", "a||b", "--type", "multi_sz"}, 2,
       "is no multi_sz"},
      {{"reg", "get", "SOFTWARE\\X", "N"}, 2, "usage:"},
      {{"reg", "get", "HKEY_LOCAL_MACHINE\\SOFTWARE\\X", "N"}, 2, "usage:"},
      {{"settings", "get", "Missing\\Key", "N"}, 1, "failed: 0x8"},
      {{"settings", "delete", "Missing\\Key"}, 1, "failed: 0x8"},
      {{"settings", "frob", "Key"}, 2, "usage:"},
      {{"settings", "get", "Key"}, 2, "usage:"},
      {{"settings", "set", "Key", "N", "v", "--type", "sz"}, 2, "usage:"},
      {{"settings", "set", "Key", "N", "12x", "--type", "dword"}, 2, "'12x' is no dword"},
      {{"settings", "set", "Key", "N", "0", "--type", "binary"}, 2, "is no binary"},
      {{"expand", "%NOSUCHDIR%"}, 1, "%NOSUCHDIR%"},
      {{"expand"}, 2, "usage:"},
      {{"trace", "/nonexistent/trace.log"}, 1, "cannot read /nonexistent/trace.log"},
      {{"trace", "/"}, 1, "cannot read /"},  // a folder opens but does not read
      {{"trace"}, 2, "usage:"},
      {{"job"}, 2, "usage:"},
      {{"job", "defs", "ratings"}, 2, "usage:"},
      {{"job", "{076C977B-61BB-4940-A098-877DC259432}"}, 2, "usage:"},
      {{"job", "{076C977B-61BB-4940-A098-877DC2594329}"}, 1, "cannot be created (0x80010203)"},
      {{"nosuchcommand"}, 2, "unknown command 'nosuchcommand'"},
      {{}, 2, "usage:"},
  };
  for (const Case& c : cases) RunFailing(c.args, c.status, c.message);
  EXPECT_EQ(RunVnhost({"--machine"}).status, 2);
}

TEST_F(HostCommandsTest, JobRunsAWorkerAndPrintsEachStateAsReported) {
  for (const std::string name : {"defs", "ratings", "{076C977B-61BB-4940-a098-877dc2594328}"}) {
    SCOPED_TRACE(name);
    const Outcome outcome = Run({"job", name});
    const std::string running = "job state 1 (running), result 0x00000000\n";
    ASSERT_EQ(outcome.out.compare(0, running.size(), running), 0) << outcome.out;
    const std::string final = outcome.out.substr(running.size());
    EXPECT_EQ(LineCount(final), 1u) << outcome.out;
    if (outcome.status == 0) {
      EXPECT_EQ(final.compare(0, 23, "job state 4 (done), res"), 0) << final;
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(final.compare(0, 25, "job state 3 (failed), res"), 0) << final;
    }
  }
}

TEST_F(HostCommandsTest, HelpPrintsUsageOnStandardOutput) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
    const std::string out = RunOk(args);
    for (const char* command : {"reg", "settings", "expand", "job", "trace"}) {
      EXPECT_NE(out.find("usage: vnhost"), std::string::npos) << Words(args);
      EXPECT_NE(out.find(std::string(" ") + command + " "), std::string::npos)
          << Words(args) << ": " << command;
    }
  }
  const std::string reg = RunOk({"help", "reg"});
  EXPECT_EQ(reg.rfind("usage: vnhost [--machine DIR] reg list KEY", 0), 0u) << reg;
  EXPECT_NE(reg.find("multi_sz"), std::string::npos);
  EXPECT_GT(LineCount(reg), 3u);  // the arguments, one per line
  RunFailing({"help", "nosuchcommand"}, 2, "unknown command 'nosuchcommand'");
  RunFailing({"help", "reg", "extra"}, 2, "usage:");
}

TEST_F(HostCommandsTest, SettingsValuesReadBackAndAreDeleted) {
  struct Case {
    std::string type;
    std::string name;
    std::string text;  // as set takes it
    std::string got;   // as get prints it
    std::string listLine;
  };
  const Case cases[] = {
      {"string", "Name", "a \"b\"", "a \"b\"", "\"Name\"=\"a \\\"b\\\"\""},
      {"string", "Blank", "", "", "\"Blank\"=\"\""},
      {"dword", "Count", "0x2a", "42", "\"Count\"=dword:0000002a"},
      {"dword", "Max", "4294967295", "4294967295", "\"Max\"=dword:ffffffff"},
      {"binary", "Blob", "01,ff", "01ff", "\"Blob\"=hex:01,ff"},
      {"binary", "Packed", "00a0", "00a0", "\"Packed\"=hex:00,a0"},
  };
  const std::string key = "Dynamic\\Tests\\Values";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.name);
    RunOk({"settings", "set", key, c.name, c.text, "--type", c.type});
    EXPECT_EQ(RunOk({"settings", "get", key, c.name}), c.got + "\n");
  }
  RunOk({"settings", "set", key + "\\Sub", "S", "s"});
  std::string expected = "[" + key + "]\n";
  for (const Case& c : cases) expected += c.listLine + "\n";
  expected += "[" + key + "\\Sub]\n";
  EXPECT_EQ(RunOk({"settings", "list", key}), expected);
  EXPECT_EQ(RunOk({"settings", "list"}), "[Dynamic]\n");

  RunOk({"settings", "delete", key, "count"});  // names match without regard to case
  RunFailing({"settings", "get", key, "Count"}, 1, "failed: 0x");
  RunFailing({"settings", "delete", key, "Count"}, 1, "failed: 0x");
  RunOk({"settings", "delete", key});
  RunFailing({"settings", "list", key}, 1, "failed: 0x");
  RunFailing({"settings", "get", key + "\\Sub", "S"}, 1, "failed: 0x");
}

TEST_F(HostCommandsTest, ExpandPrintsTheMacroFolderUnderTheMachineRoot) {
  const struct {
    std::string text;
    std::filesystem::path folder;  // under the machine root
  } cases[] = {
      {"%INSTALLDIR%", "install"},
      {"%APPDATA%", "appdata"},
      {"%QTADataDir%", "data"},
      {"%qtadatadir%", "data"},
      {"%WEBPROTECTIONDEFS%", "defs"},
      {"%INSTALLCACHEDIR%", "installcache/00000000/cache"},
      {"%MUIDIR%", "install/mui"},
      {"%INSTALLDIR%/bin", "install/bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunOk({"expand", c.text}), (machineRoot() / c.folder).string() + "\n") << c.text;
  }
}

TEST_F(HostCommandsTest, TracePrintsTheStatementsOfASinkFile) {
  static constexpr GUID kControl = {0x6D1C3B2A, 0x4E5F, 0x4A6B,
                                    {0x8C, 0x7D, 0x9E, 0x0F, 0x1A, 0x2B, 0x3C, 0x4D}};
  static constexpr GUID kMessages = {0x1F2E3D4C, 0x5B6A, 0x4978,
                                     {0x86, 0x95, 0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xF9}};
  struct Provider {
    TRACEHANDLE logger = 0;
    static ULONG Control(WMIDPREQUESTCODE request, void* context, ULONG*, void* buffer) {
      static_cast<Provider*>(context)->logger =
          request == WMI_ENABLE_EVENTS ? GetTraceLoggerHandle(buffer) : 0;
      return ERROR_SUCCESS;
    }
  } provider;

  const std::filesystem::path sink = machineRoot() / "trace.log";
  ASSERT_EQ(winplat::EnableTraceProvider(kControl, 5, 0xFF, sink), 0u);
  TRACE_GUID_REGISTRATION guids{&kControl, nullptr};
  TRACEHANDLE registration = 0;
  ASSERT_EQ(RegisterTraceGuidsW(&Provider::Control, &provider, &kControl, 1, &guids, nullptr,
                                nullptr, &registration),
            0u);
  const uint32_t count = 42;
  const int32_t failure = static_cast<int32_t>(0x80070005);
  const std::u16string text = u"file \"a.dat\"";
  EXPECT_EQ(TraceMessage(provider.logger, TRACE_MESSAGE_GUID, &kMessages, 10, &count,
                         sizeof(count), text.c_str(), (text.size() + 1) * sizeof(char16_t),
                         nullptr),
            0u);
  EXPECT_EQ(TraceMessage(provider.logger, TRACE_MESSAGE_GUID, &kMessages, 11, &failure,
                         sizeof(failure), nullptr),
            0u);
  UnregisterTraceGuids(registration);
  winplat::DisableTraceProvider(kControl);

  const Outcome printed = Run({"trace", sink.string()});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.err, "");
  ASSERT_EQ(LineCount(printed.out), 2u) << printed.out;
  const std::string first = printed.out.substr(0, printed.out.find('\n'));
  const std::string second = printed.out.substr(first.size() + 1);
  const std::string unit = winplat::WideToUtf8(winplat::GuidToString(kMessages));
  EXPECT_NE(first.find(unit + " #10  42, \"file \\\"a.dat\\\"\""), std::string::npos) << first;
  EXPECT_NE(second.find(unit + " #11  0x80070005\n"), std::string::npos) << second;
  EXPECT_NE(first.find(std::to_string(getpid()) + ":"), std::string::npos) << first;

  // A line that is no statement is reported by its number; the statements still print.
  std::ofstream(sink, std::ios::app) << "not a statement\n";
  const Outcome damaged = Run({"trace", sink.string()});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out, printed.out);
  EXPECT_EQ(damaged.err, "vnhost trace: " + sink.string() + ":3: not a trace statement\n");
}

}  // namespace
