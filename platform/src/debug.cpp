// OutputDebugStringW: standard error plus an in-process capture.
#include "winplat/debug.h"

#include <cstdio>
#include <mutex>

#include "internal.h"
#include "winplat/text.h"

namespace {

struct DebugCapture {
  std::mutex mutex;
  std::vector<std::u16string> messages;
};

DebugCapture& Capture() {
  static winplat::internal::NoDestructor<DebugCapture> capture;
  return capture.get();
}

}  // namespace

void OutputDebugStringW(const WCHAR* message) {
  const std::u16string text = message ? message : u"";
  std::string line = winplat::WideToUtf8(text);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::fputs(line.c_str(), stderr);
  DebugCapture& capture = Capture();
  std::lock_guard<std::mutex> guard(capture.mutex);
  capture.messages.push_back(text);
}

namespace winplat {

std::vector<std::u16string> DebugMessages() {
  DebugCapture& capture = Capture();
  std::lock_guard<std::mutex> guard(capture.mutex);
  return capture.messages;
}

void ClearDebugMessages() {
  DebugCapture& capture = Capture();
  std::lock_guard<std::mutex> guard(capture.mutex);
  capture.messages.clear();
}

}  // namespace winplat
