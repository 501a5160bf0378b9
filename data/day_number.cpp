// Day numbers with the integer widths the door's data was written with:
// every step truncates exactly where a 16-bit machine would, so stored
// ListingExpiry values keep their meaning. Reads the clock only in Today().
#include "data/day_number.hpp"

#include <ctime>

#include "platform/clock.hpp"

namespace data {

// Converts a date to its day number (changeover 0 gives the Gregorian JDN
// for every date from 1 March 200 on).
int32_t DayNumber(int32_t changeover, uint8_t month, uint8_t day, int16_t year) {
  uint16_t y = static_cast<uint16_t>(year + 4900 + (year < 0 ? 1 : 0));
  uint16_t m = month;
  if (m < 3) {
    // January and February count as months 13 and 14 of the year before.
    y = static_cast<uint16_t>(y - 1);
    m = static_cast<uint16_t>(m + 12);
  }
  int32_t years_part = static_cast<int32_t>(static_cast<uint32_t>(y) * 1461u) / 4;
  uint16_t months_part = static_cast<uint16_t>(static_cast<uint16_t>((m + 1) * 153) / 5u);
  int32_t n = years_part + months_part + day - 68730;
  if (n > changeover) {
    uint16_t centuries = static_cast<uint16_t>(y / 100u);
    uint16_t correction = static_cast<uint16_t>(static_cast<uint16_t>(3 * centuries) / 4u - 38);
    n -= static_cast<int32_t>(correction);
  }
  return n;
}

// Day count of a date from 1 January 1899.
int32_t ListingDay(CalendarDate today) { return DayNumber(0, today.month, today.day, today.year) - ListingDayBase; }

// Reads the one clock and breaks it down into the local date.
CalendarDate Today() {
  std::time_t now = platform::Now();
  std::tm local{};
  if (const std::tm* broken_down = std::localtime(&now)) local = *broken_down;
  CalendarDate date;
  date.year = static_cast<int16_t>(local.tm_year + 1900);
  date.month = static_cast<uint8_t>(local.tm_mon + 1);
  date.day = static_cast<uint8_t>(local.tm_mday);
  return date;
}

// A listing takes part up to and including its stored last day. Compared
// as plain signed numbers, so no stored value can wrap the difference.
bool ListingExpired(int32_t listing_expiry, int32_t today_listing_day) { return today_listing_day > listing_expiry; }

}  // namespace data
