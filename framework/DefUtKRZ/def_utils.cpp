#include "framework/DefUtKRZ/def_utils.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "framework/shared/config_file.h"
#include "framework/shared/no_throw.h"
#include "winplat/machine.h"
#include "winplat/text.h"

namespace vndefutils {
namespace {

using vnframework::NoThrow;

constexpr char kConfigFile[] = "framework/DefUtKRZ.conf";

std::optional<std::u16string> Setting(std::u16string_view name) {
  return vnframework::ConfigFileValue(kConfigFile, name);
}

struct ResultText {
  uint32_t result;
  const char16_t* text;
};

constexpr ResultText kResultTexts[] = {
    {kSucceeded, u"The operation completed successfully."},
    {kNotInitialised, u"The definitions utility is not initialised for an application."},
    {kNoDefinitions, u"No definitions are installed."},
    {kNoDate, u"The date of the definitions is not known."},
    {kBufferTooSmall, u"The buffer is too small."},
    {kInvalidArgument, u"An argument is not valid."},
};

// The configured folder of the definitions, absolute.
std::filesystem::path DefinitionsFolder() {
  const std::u16string configured = Setting(u"DefsFolder").value_or(u"defs");
  const std::filesystem::path folder(winplat::WideToUtf8(configured));
  return folder.is_absolute() ? folder : winplat::MachinePath(folder);
}

}  // namespace

bool CDefUtils::Answer(uint32_t result) {
  lastResult_ = result;
  return result == kSucceeded;
}

uint32_t CDefUtils::Precondition(const char16_t* call, bool needsInit) const {
  if (const std::optional<std::u16string> failure = Setting(std::u16string(u"Fail.") + call)) {
    return wcstoul(failure->c_str(), nullptr, 0);
  }
  return needsInit && !(baseReady_ && appReady_) ? kNotInitialised : kSucceeded;
}

bool CDefUtils::CopyOut(const std::u16string& text, char16_t* buffer, uint32_t chars) {
  if (buffer == nullptr) return Answer(kInvalidArgument);
  if (text.size() >= chars) return Answer(kBufferTooSmall);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return Answer(kSucceeded);
}

bool CDefUtils::InitBase(const char16_t* appId) {
  return NoThrow(false, [&] {
    if (const uint32_t failed = Precondition(u"InitBase", false)) return Answer(failed);
    if (appId == nullptr || *appId == u'\0') return Answer(kInvalidArgument);
    appId_ = appId;
    baseReady_ = true;
    return Answer(kSucceeded);
  });
}

bool CDefUtils::InitWindowsApp(const char16_t* appId) {
  return NoThrow(false, [&] {
    if (const uint32_t failed = Precondition(u"InitWindowsApp", false)) return Answer(failed);
    if (!baseReady_) return Answer(kNotInitialised);
    if (appId == nullptr || appId_ != appId) return Answer(kInvalidArgument);
    appReady_ = true;
    return Answer(kSucceeded);
  });
}

bool CDefUtils::SetDoAuthenticationCheck(bool) {
  return NoThrow(false, [&] { return Answer(Precondition(u"SetDoAuthenticationCheck", true)); });
}

bool CDefUtils::UseNewestDefs(bool* selected) {
  return NoThrow(false, [&] {
    if (const uint32_t failed = Precondition(u"UseNewestDefs", true)) return Answer(failed);
    if (selected == nullptr) return Answer(kInvalidArgument);
    if (!std::filesystem::is_directory(DefinitionsFolder())) return Answer(kNoDefinitions);
    *selected = Setting(u"NewestDefs").value_or(u"1") != u"0";
    return Answer(kSucceeded);
  });
}

bool CDefUtils::GetCurrentDefsDate(uint32_t* year, uint32_t* month, uint32_t* day,
                                   uint32_t* revision) {
  return NoThrow(false, [&] {
    if (const uint32_t failed = Precondition(u"GetCurrentDefsDate", true)) return Answer(failed);
    if (year == nullptr || month == nullptr || day == nullptr || revision == nullptr) {
      return Answer(kInvalidArgument);
    }
    const std::optional<std::u16string> date = Setting(u"DefsDate");
    if (!date) return Answer(kNoDate);
    std::istringstream numbers(winplat::WideToUtf8(*date));
    uint32_t parts[4];
    for (uint32_t& part : parts) {
      if (!(numbers >> part)) return Answer(kNoDate);
    }
    *year = parts[0];
    *month = parts[1];
    *day = parts[2];
    *revision = parts[3];
    return Answer(kSucceeded);
  });
}

bool CDefUtils::GetCurrentDefs(char16_t* buffer, uint32_t chars) {
  return NoThrow(false, [&] {
    if (const uint32_t failed = Precondition(u"GetCurrentDefs", true)) return Answer(failed);
    const std::filesystem::path folder = DefinitionsFolder();
    if (!std::filesystem::is_directory(folder)) return Answer(kNoDefinitions);
    return CopyOut(winplat::Utf8ToWide(folder.string()), buffer, chars);
  });
}

bool CDefUtils::ResultToString(uint32_t result, char16_t* buffer, uint32_t chars) {
  return NoThrow(false, [&] {
    if (const uint32_t failed = Precondition(u"ResultToString", false)) return Answer(failed);
    for (const ResultText& known : kResultTexts) {
      if (known.result == result) return CopyOut(known.text, buffer, chars);
    }
    return Answer(kInvalidArgument);
  });
}

}  // namespace vndefutils
