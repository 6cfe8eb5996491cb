// File times, local times and DOS dates and times.
#include "file_times.h"

#include <cstdint>

#include "internal.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"

namespace winplat::internal {
namespace {

// 100-nanosecond steps between 1601-01-01 and 1970-01-01, and per second.
constexpr uint64_t kEpochOffset = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;
constexpr int kDosEpochYear = 1980;
constexpr int kDosLastYear = kDosEpochYear + 127;
constexpr int kTmYearBase = 1900;

uint64_t Ticks(const FILETIME& time) {
  return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Moves a file time by the seconds between two readings of the same moment.
BOOL Shift(const FILETIME* from, FILETIME* to, bool toLocal) {
  timespec time{};
  if (from == nullptr || to == nullptr || !ToTimespec(*from, &time)) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  struct tm fields {};
  time_t moved;
  if (toLocal) {
    if (localtime_r(&time.tv_sec, &fields) == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    moved = timegm(&fields);
  } else {
    if (gmtime_r(&time.tv_sec, &fields) == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    fields.tm_isdst = -1;
    moved = mktime(&fields);
  }
  if (moved == static_cast<time_t>(-1)) return FailWith(ERROR_INVALID_PARAMETER);
  *to = ToFileTime(timespec{moved, time.tv_nsec});
  return TRUE;
}

}  // namespace

FILETIME ToFileTime(const timespec& time) {
  return FromTicks(kEpochOffset + static_cast<uint64_t>(time.tv_sec) * kTicksPerSecond +
                   static_cast<uint64_t>(time.tv_nsec) / 100);
}

bool ToTimespec(const FILETIME& fileTime, timespec* time) {
  const uint64_t ticks = Ticks(fileTime);
  if (ticks < kEpochOffset) return false;
  time->tv_sec = static_cast<time_t>((ticks - kEpochOffset) / kTicksPerSecond);
  time->tv_nsec = static_cast<long>((ticks - kEpochOffset) % kTicksPerSecond * 100);
  return true;
}

}  // namespace winplat::internal

using winplat::internal::FailWith;

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  return winplat::internal::Shift(utc, local, true);
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  return winplat::internal::Shift(local, utc, false);
}

BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* dosDate, WORD* dosTime) {
  using namespace winplat::internal;
  timespec moment{};
  struct tm fields {};
  if (time == nullptr || dosDate == nullptr || dosTime == nullptr || !ToTimespec(*time, &moment) ||
      gmtime_r(&moment.tv_sec, &fields) == nullptr) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  const int year = fields.tm_year + kTmYearBase;
  if (year < kDosEpochYear || year > kDosLastYear) return FailWith(ERROR_INVALID_PARAMETER);
  *dosDate = static_cast<WORD>(((year - kDosEpochYear) << 9) | ((fields.tm_mon + 1) << 5) |
                               fields.tm_mday);
  *dosTime =
      static_cast<WORD>((fields.tm_hour << 11) | (fields.tm_min << 5) | (fields.tm_sec / 2));
  return TRUE;
}

BOOL DosDateTimeToFileTime(WORD dosDate, WORD dosTime, FILETIME* time) {
  using namespace winplat::internal;
  struct tm fields {};
  fields.tm_year = (dosDate >> 9) + kDosEpochYear - kTmYearBase;
  fields.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
  fields.tm_mday = dosDate & 0x1F;
  fields.tm_hour = dosTime >> 11;
  fields.tm_min = (dosTime >> 5) & 0x3F;
  fields.tm_sec = (dosTime & 0x1F) * 2;
  if (time == nullptr || fields.tm_mon < 0 || fields.tm_mon > 11 || fields.tm_mday < 1 ||
      fields.tm_hour > 23 || fields.tm_min > 59 || fields.tm_sec > 59) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  *time = ToFileTime(timespec{timegm(&fields), 0});
  return TRUE;
}
