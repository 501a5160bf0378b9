// Day numbers: calendar dates as Julian Day Numbers with the door's exact
// 16- and 32-bit arithmetic, the listing day count and the expiry test.
// Pure code, apart from Today(), which reads the one clock (platform/clock).
#pragma once

#include <cstdint>

namespace data {

// The day number of 1 January 1899, day 0 of the listing day count.
constexpr int32_t ListingDayBase = 2414656;

// A calendar date; a negative year is a year before Christ (-1 is 1 BC).
struct CalendarDate {
  int16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
};

// The day number of a date: Gregorian above the changeover, Julian at or below.
int32_t DayNumber(int32_t changeover, uint8_t month, uint8_t day, int16_t year);

// Days from 1 January 1899 (day 0) to the given date.
int32_t ListingDay(CalendarDate today);

// Today's local date from the one clock.
CalendarDate Today();

// True when the listing's last day lies before the given listing day.
bool ListingExpired(int32_t listing_expiry, int32_t today_listing_day);

}  // namespace data
