/*
 * Converts between packed DOS date and time fields and GDateTime, in both directions by shifting
 * and masking.
 */
#include "cabinet_internal.h"

namespace winplat::cabinet {

// Date 0x5A21 splits into year 1980 + 45, month 1, day 1; time 0x6DAF into 13:45:30. Seconds are
// stored halved, so an odd second loses one when packed.
DateTimePtr DateTimeFromDos(uint16_t date, uint16_t time) {
  return DateTimePtr(g_date_time_new_utc(1980 + (date >> 9), (date >> 5) & 0xF, date & 0x1F,
                                         time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2));
}

void DosFromEntry(GCabFile* entry, uint16_t* date, uint16_t* time) {
  const DateTimePtr stamp(gcab_file_get_date_time(entry));
  if (!stamp) {
    *date = 0;
    *time = 0;
    return;
  }
  *date = static_cast<uint16_t>(((g_date_time_get_year(stamp.get()) - 1980) << 9) |
                                (g_date_time_get_month(stamp.get()) << 5) |
                                g_date_time_get_day_of_month(stamp.get()));
  *time = static_cast<uint16_t>((g_date_time_get_hour(stamp.get()) << 11) |
                                (g_date_time_get_minute(stamp.get()) << 5) |
                                (g_date_time_get_second(stamp.get()) / 2));
}

}  // namespace winplat::cabinet
