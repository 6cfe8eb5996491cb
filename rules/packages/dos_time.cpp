/*
 * Packs local calendar fields into the two DOS words and unpacks them again, halving the seconds
 * on the way in and doubling them on the way out.
 */
#include "rules/packages/dos_time.h"

namespace rules {
namespace {

constexpr int kDosEpochYear = 1980;
// The year has seven bits, so 127 is its largest offset.
constexpr int kDosLastYear = kDosEpochYear + 127;
constexpr int kTmYearBase = 1900;

}  // namespace

std::optional<DosDateTime> DosFromTime(time_t moment) {
  struct tm local {};
  if (localtime_r(&moment, &local) == nullptr) return std::nullopt;
  const int year = local.tm_year + kTmYearBase;
  if (year < kDosEpochYear || year > kDosLastYear) return std::nullopt;
  DosDateTime dos;
  // 15 March 2024, 14:30:45 gives date 0x586F (44, 3, 15) and time 0x73D6 (14, 30, 22), which
  // reads back as 14:30:44.
  dos.date = static_cast<uint16_t>(((year - kDosEpochYear) << 9) | ((local.tm_mon + 1) << 5) |
                                   local.tm_mday);
  dos.time =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return dos;
}

std::optional<time_t> TimeFromDos(DosDateTime dos) {
  struct tm local {};
  local.tm_year = (dos.date >> 9) + kDosEpochYear - kTmYearBase;
  local.tm_mon = ((dos.date >> 5) & 0x0F) - 1;
  local.tm_mday = dos.date & 0x1F;
  local.tm_hour = dos.time >> 11;
  local.tm_min = (dos.time >> 5) & 0x3F;
  local.tm_sec = (dos.time & 0x1F) * 2;
  // Lets mktime decide whether daylight saving time applies.
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 59) {
    return std::nullopt;
  }
  const time_t moment = mktime(&local);
  // No valid result equals -1, as DOS dates start after 1970.
  if (moment == static_cast<time_t>(-1)) return std::nullopt;
  return moment;
}

}  // namespace rules
