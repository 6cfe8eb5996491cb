/*
 * Rebuilds the rules file in two phases: a compile into a uniquely named temporary file, then a
 * rename over the target while the cross-process lock is held. A failure in the first phase
 * returns before the lock is touched, and once the TemporaryFile object exists its destructor
 * clears up on such returns. After the lock has been given back, a successful replacement is
 * announced with Pulse, and the counts of the compile go to the settings store through
 * WriteRuleStatistics.
 */
#include "defsupdate/rules_file_step.h"

#include <string>

#include "defsupdate/delete_file_with_retry.h"
#include "frame/feature_settings_helper.h"
#include "frame/trace.h"
#include "vnLib/Paths.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/paths.h"
#include "winplat/sync.h"

VN_TRACE_UNIT(0x699DC63A, 0xC803, 0x4DE0, 0xA8, 0xEE, 0xB9, 0xC9, 0x87, 0x7D, 0x58, 0x39)

namespace {

constexpr char16_t kStatisticsKey[] = u"Dynamic\\QTA\\Settings\\Statistics";
constexpr int kReplaceAttempts = 3;
// With 3 attempts there are 2 pauses, so a target that stays locked costs about 500 ms, spent with
// the rules lock held.
constexpr DWORD kReplacePauseMs = 250;
// The compile does not pause between lines.
constexpr int32_t kNoSleep = -1;
constexpr int32_t kLinesPerSleep = 20;

// Removes the step's temporary file when the step ends without having moved it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::u16string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileWithRetry(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::u16string& path() const { return path_; }
  // The file has become the target: nothing is left to remove.
  void Moved() { path_.clear(); }

 private:
  std::u16string path_;
};

// Renames `from` over `to` in one step, retried as a locked file needs; the old file
// stays whole until the new one takes its name.
bool ReplaceFile(const std::u16string& from, const std::u16string& to) {
  for (int attempt = 1; attempt <= kReplaceAttempts; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    // Read before tracing, since a later call may overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (attempt < kReplaceAttempts) {
      VN_TRACE_WARNING(10, from, to, error);
      Sleep(kReplacePauseMs);
    } else {
      VN_TRACE_ERROR(11, from, to, error);
    }
  }
  return false;
}

}  // namespace

HRESULT UpdateRulesFile(const char16_t* defsFolder, const char16_t* dataFolder, HANDLE abort) {
  VN_TRACE_INFO(12, defsFolder, dataFolder);
  rules::GKRXConfig config;
  if (config.Init() < 0) {
    VN_TRACE_ERROR(13);
    return E_OUTOFMEMORY;
  }
  char16_t made[MAX_PATH] = {};
  if (GetTempFileNameW(dataFolder, u"GKR", 0, made) == 0) {
    VN_TRACE_ERROR(14, GetLastError());
    return E_UNEXPECTED;
  }
  // GetTempFileNameW with 0 creates an empty file to reserve the name. Only the name is used from
  // here on, with .zip added, so that file goes first.
  DeleteFileWithRetry(made);
  TemporaryFile temporary(std::u16string(made) + u".zip");
  std::u16string outputName = temporary.path();
  PathStripPathW(outputName.data());
  // PathStripPathW shortens the text in place but not the string object, so the length is cut to
  // the first NUL: D:\d\GKR1.tmp.zip goes from 17 to 12 characters.
  outputName.resize(std::char_traits<char16_t>::length(outputName.c_str()));
  VN_TRACE_INFO(15, temporary.path());

  std::u16string errorText;
  if (!config.Compile(defsFolder, dataFolder, outputName.c_str(), errorText, kNoSleep,
                       kLinesPerSleep)) {
    VN_TRACE_ERROR(16, errorText);
    return E_UNEXPECTED;
  }
  std::u16string target = dataFolder;
  if (!vnLib::AppendPathPart(target, kRulesFileName)) {
    VN_TRACE_ERROR(17, GetLastError());
    return E_UNEXPECTED;
  }
  if (!config.Lock(abort, true)) {
    VN_TRACE_ERROR(18);
    return E_UNEXPECTED;
  }
  HRESULT replaced = S_OK;
  if (ReplaceFile(temporary.path(), target)) {
    // Without this the destructor would try to delete a name that no longer exists.
    temporary.Moved();
  } else {
    replaced = E_UNEXPECTED;
  }
  // A failed unlock is only traced; the outcome of the replacement stands.
  if (!config.Lock(abort, false)) VN_TRACE_ERROR(19);
  if (replaced >= 0) config.Pulse();
  const HRESULT statistics = WriteRuleStatistics(config);
  // A failed replacement outranks the statistics result, though the counts are written in either
  // case.
  const HRESULT result = replaced < 0 ? replaced : statistics;
  VN_TRACE_INFO(20, result);
  return result;
}

HRESULT WriteRuleStatistics(rules::IGKRXConfig& config) {
  uint32_t urlRules = 0;
  uint32_t hostnameRules = 0;
  if (!config.GetCounts(urlRules, hostnameRules)) {
    VN_TRACE_ERROR(21);
    return E_FAIL;
  }
  CFeatureSettingsHelper* settings = CFeatureSettingsHelper::GetInstance();
  if (settings == nullptr) {
    VN_TRACE_ERROR(22);
    return E_FAIL;
  }
  HRESULT result = S_OK;
  if (settings->PutDword(kStatisticsKey, u"AntiPhishingConfigNumURLRules", urlRules) < 0) {
    VN_TRACE_ERROR(23, urlRules);
    result = E_FAIL;
  } else if (settings->PutDword(kStatisticsKey, u"AntiPhishingConfigNumHostnameRules",
                                hostnameRules) < 0) {
    VN_TRACE_ERROR(24, hostnameRules);
    result = E_FAIL;
  }
  // Both outcomes of the writes meet here, so a return added after the null check would have to
  // release settings itself.
  settings->Release();
  return result;
}
