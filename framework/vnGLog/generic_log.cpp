#include "framework/vnGLog/generic_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <new>
#include <optional>
#include <string>

#include "framework/shared/config_file.h"
#include "framework/shared/no_throw.h"
#include "framework/vnGLog/log_files.h"
#include "framework/vnGLog/record_text.h"
#include "vnLib/CoreApi.h"
#include "winplat/text.h"

namespace vnglog {
namespace {

using vnframework::NoThrow;

// The failure switched on for `call`, or nothing.
std::optional<HRESULT> SwitchedFailure(const char16_t* call) {
  const std::optional<std::u16string> value =
      vnframework::ConfigFileValue("framework/vnGLog.conf", std::u16string(u"Fail.") + call);
  if (!value) return std::nullopt;
  return static_cast<HRESULT>(wcstoul(value->c_str(), nullptr, 0));
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Appends `line` to `path` in one write, so lines of several writers never interleave.
bool AppendLine(const std::filesystem::path& path, const std::string& line) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const ssize_t written = write(fd, line.data(), line.size());
  const bool closed = close(fd) == 0;
  return written == static_cast<ssize_t>(line.size()) && closed;
}

}  // namespace

vnGenericLog::ILog* CLog::Create(const _TALGUID& logId) noexcept {
  auto* log = new (std::nothrow) CLog;
  if (log == nullptr) return nullptr;
  log->logId_ = logId;
  log->AddRef();
  return log;
}

HRESULT CLog::WriteRecord(IValueArray* record) {
  if (record == nullptr) return E_INVALIDARG;
  return NoThrow(E_FAIL, [&] {
    if (const std::optional<HRESULT> failure = SwitchedFailure(u"WriteRecord")) return *failure;
    return AppendLine(LogFilePath(logId_), UtcNow() + ' ' + RecordText(record) + '\n') ? S_OK
                                                                                      : E_FAIL;
  });
}

HRESULT CLog::Commit(uint32_t) { return S_OK; }

HRESULT CLog::BeginRecord(uint32_t, uint32_t, uint32_t, IValueArray** record) {
  if (record == nullptr) return E_INVALIDARG;
  *record = nullptr;
  return NoThrow(E_OUTOFMEMORY, [&] {
    if (const std::optional<HRESULT> failure = SwitchedFailure(u"BeginRecord")) return *failure;
    static const bool bound = vnLib::LoadCoreModule() != nullptr;
    if (bound) *record = vnLib::CreateArrayObject();
    return *record != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT CLogManager::OpenLog(const _TALGUID* logId, vnGenericLog::ILog** log) {
  if (log == nullptr) return E_INVALIDARG;
  *log = nullptr;
  if (logId == nullptr) return E_INVALIDARG;
  return NoThrow(E_OUTOFMEMORY, [&] {
    if (const std::optional<HRESULT> failure = SwitchedFailure(u"OpenLog")) return *failure;
    *log = CLog::Create(*logId);
    return *log != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

}  // namespace vnglog
