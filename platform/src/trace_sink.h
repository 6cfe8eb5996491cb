// Where a trace session's statements go: a file opened for appending (created with mode
// 0600, as traces may name a user's files), or standard error. Each line goes out in one
// write, so lines of several threads or processes sharing a file never interleave. Any
// thread may write.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "winplat/types.h"

namespace winplat::trace {

class Sink {
 public:
  // The sink for file (empty: standard error); null with *error set when the file
  // cannot be opened.
  static std::shared_ptr<Sink> Open(const std::filesystem::path& file, DWORD* error);
  // Takes ownership of fd unless it is standard error.
  explicit Sink(int fd) : fd_(fd) {}
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Appends line and a line end; failures are ignored, as TraceMessage's are.
  void WriteLine(std::string line) const;

 private:
  int fd_;
};

}  // namespace winplat::trace
