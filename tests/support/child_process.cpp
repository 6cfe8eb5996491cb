/*
 * Runs a function in a forked child and exchanges text lines with it over two pipes, one for
 * commands and one for reports. Both ends share the same line reader and writer. The parent
 * collects the exit status once, through Join or Kill, and keeps it for later calls; the
 * destructor kills a child that was not joined.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

namespace vntest {
namespace {

void WriteLine(int fd, std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  const char* data = line.data();
  size_t left = line.size();
  // A pipe may take only part of the line, so the loop goes on with the rest. An interrupted call
  // is repeated; any other error drops what is left.
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<size_t>(written);
  }
}

// Takes one line out of pending, reading from fd as needed; nothing when no byte comes
// within timeoutMs or the other end is closed.
std::optional<std::string> ReadLine(int fd, std::string& pending, int timeoutMs) {
  for (;;) {
    const size_t end = pending.find('\n');
    if (end != std::string::npos) {
      std::string line = pending.substr(0, end);
      // One read can bring several lines. With "a\nb" pending, "a" is returned and "b" waits for
      // the next call.
      pending.erase(0, end + 1);
      return line;
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, timeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    pending.append(buffer, static_cast<size_t>(got));
  }
}

int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal gets the shell's form of status: SIGKILL, number 9, gives 137.
  return 128 + WTERMSIG(status);
}

}  // namespace

std::string BoundedCommand() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kPatience).count();
  return "timeout -s KILL " + std::to_string(seconds) + " ";
}

int ReapProcess(pid_t pid, std::chrono::milliseconds timeout) {
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
    // Until it is reaped, an exited child keeps its pid, so this signal cannot reach another
    // process. The blocking waitpid then collects the status, which is returned raw for StatusOf
    // to decode.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return status;
}

void ChildChannel::Report(std::string_view message) { WriteLine(reportFd_, message); }

std::string ChildChannel::WaitForCommand() {
  // A timeout and a closed pipe both give "", the same as an empty command line.
  return ReadLine(commandFd_, pending_, static_cast<int>(kPatienceMs)).value_or(std::string());
}

ChildProcess::ChildProcess(Body body) {
  int commands[2];
  int reports[2];
  // O_CLOEXEC keeps programs started later from inheriting these ends, which would hold a pipe
  // open after its owner is gone.
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) std::abort();
  pid_ = fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    // Each side closes the ends it does not use; a child holding its own copy of the command
    // writer would never see the end of the commands.
    close(commands[1]);
    close(reports[0]);
    ChildChannel channel(commands[0], reports[1]);
    // 99 remains the exit status when the body throws a std::exception.
    int status = 99;
    try {
      status = body(channel);
    } catch (const std::exception&) {
    }
    // _exit skips the exit handlers, static destructors and buffered output that the child copied
    // from the test process.
    _exit(status);
  }
  close(commands[0]);
  close(reports[1]);
  commandFd_ = commands[1];
  reportFd_ = reports[0];
}

ChildProcess::~ChildProcess() {
  if (!status_) Kill();
  close(commandFd_);
  close(reportFd_);
}

std::optional<std::string> ChildProcess::NextReport(std::chrono::milliseconds timeout) {
  return ReadLine(reportFd_, pending_, static_cast<int>(timeout.count()));
}

void ChildProcess::Send(std::string_view command) { WriteLine(commandFd_, command); }

int ChildProcess::Join(std::chrono::milliseconds timeout) {
  // The status can be collected only once, and after that the pid may be reused, so later calls
  // answer from status_.
  if (!status_) status_ = StatusOf(ReapProcess(pid_, timeout));
  return *status_;
}

int ChildProcess::Kill() {
  if (!status_) kill(pid_, SIGKILL);
  return Join();
}

}  // namespace vntest
