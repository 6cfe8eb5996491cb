// Runs a function in a forked child process for cross-process tests. Parent and child
// exchange text lines over two pipes: the child reports ("held"), the parent sends
// commands ("die"). The child ends with the function's return value as exit status,
// through _exit (no static destructors, no GoogleTest teardown); GoogleTest assertions do
// not reach the parent, so the child reports failures through its exit status or its
// messages. Every wait of either side is bounded (kPatience), so a fault fails the test
// instead of hanging it; ReapProcess and BoundedCommand bound the waits for programs a
// test starts otherwise. Start children from a thread while no other thread of the test
// runs platform calls. One ChildProcess is used by one thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "polling.h"

namespace vntest {

// The prefix of a shell command that kills the command when it runs beyond kPatience.
std::string BoundedCommand();

// Reaps process pid, killing it first when it still runs after timeout; returns the wait
// status as waitpid gives it.
int ReapProcess(pid_t pid, std::chrono::milliseconds timeout = kPatience);

// The child's end of the channel.
class ChildChannel {
 public:
  ChildChannel(int commandFd, int reportFd) : commandFd_(commandFd), reportFd_(reportFd) {}

  // Sends one line to the parent.
  void Report(std::string_view message);

  // Waits for the parent's next command line; empty when the parent closed the channel
  // or sent nothing within kPatience.
  std::string WaitForCommand();

 private:
  int commandFd_;
  int reportFd_;
  std::string pending_;
};

class ChildProcess {
 public:
  using Body = std::function<int(ChildChannel& channel)>;

  // Forks a child running body.
  explicit ChildProcess(Body body);
  // Kills and reaps a child that still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's next report line, or nothing when none comes within timeout or the
  // child ended.
  std::optional<std::string> NextReport(std::chrono::milliseconds timeout);

  // Sends one command line to the child.
  void Send(std::string_view command);

  // Waits for the child to end: its exit status, or 128 + the signal that ended it. A
  // child still running after timeout is killed (128 + SIGKILL).
  int Join(std::chrono::milliseconds timeout = kPatience);

  // Ends the child with SIGKILL and reaps it; returns as Join.
  int Kill();

  // The child's process id.
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int commandFd_ = -1;  // parent writes
  int reportFd_ = -1;   // parent reads
  std::string pending_;
  std::optional<int> status_;
};

}  // namespace vntest
