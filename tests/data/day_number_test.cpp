// Day numbers against an independent Julian Day Number, and the expiry test
// on the settable clock.
#include "data/day_number.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.hpp"

namespace {

using data::DayNumber;

// Julian Day Number of a Gregorian date by the proleptic-calendar formula
// that counts whole years of 365 days plus leap days from 4801 BC.
int64_t ReferenceJulianDay(int year, int month, int day) {
  int64_t a = (14 - month) / 12;
  int64_t y = year + 4800 - a;
  int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

TEST(DayNumber, AgreesWithTheJulianDayNumberFrom1March200To9999) {
  int mismatches = 0;
  int64_t previous = ReferenceJulianDay(200, 3, 1) - 1;
  for (int year = 200; year <= 9999; ++year) {
    for (int month = year == 200 ? 3 : 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        int32_t n = DayNumber(0, static_cast<uint8_t>(month), static_cast<uint8_t>(day), static_cast<int16_t>(year));
        int64_t expected = ReferenceJulianDay(year, month, day);
        if (n != expected || n != previous + 1) {
          if (++mismatches <= 5) {
            ADD_FAILURE() << year << "-" << month << "-" << day << ": " << n << ", expected " << expected
                          << " (previous " << previous << ")";
          }
        }
        previous = n;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DayNumber, KnownDaysAndLeapDays) {
  EXPECT_EQ(DayNumber(0, 1, 1, 1899), data::ListingDayBase);
  EXPECT_EQ(DayNumber(0, 1, 1, 2000), 2451545);
  EXPECT_EQ(data::ListingDay({1899, 1, 1}), 0);
  EXPECT_EQ(data::ListingDay({1900, 1, 1}), 365);
  // 2000 is a leap year, 1900 is not, 2024 is.
  EXPECT_EQ(DayNumber(0, 2, 29, 2000) - DayNumber(0, 2, 28, 2000), 1);
  EXPECT_EQ(DayNumber(0, 3, 1, 2000) - DayNumber(0, 2, 29, 2000), 1);
  EXPECT_EQ(DayNumber(0, 3, 1, 1900) - DayNumber(0, 2, 28, 1900), 1);
  EXPECT_EQ(DayNumber(0, 3, 1, 2024) - DayNumber(0, 2, 28, 2024), 2);
  EXPECT_EQ(DayNumber(0, 1, 1, 2001) - DayNumber(0, 12, 31, 2000), 1);
}

TEST(DayNumber, ChangeoverAboveTheDateGivesTheJulianCalendar) {
  // 4 October 1582 (Julian) was followed by 15 October 1582 (Gregorian).
  const int32_t changeover = 2299160;
  EXPECT_EQ(DayNumber(changeover, 10, 4, 1582), 2299160);
  EXPECT_EQ(DayNumber(changeover, 10, 15, 1582), 2299161);
  // 1 January 4713 BC in the Julian calendar is day 0.
  EXPECT_EQ(DayNumber(changeover, 1, 1, -4713), 0);
}

// Local noon of a date, so that the test does not depend on the time zone.
std::time_t LocalNoon(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

class ListingExpiry : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetClockForTest(0); }
};

TEST_F(ListingExpiry, TodaysLastDayStillCountsAndTomorrowItIsOver) {
  const int32_t last_day = data::ListingDay({2024, 6, 30});
  platform::SetClockForTest(LocalNoon(2024, 6, 30));
  data::CalendarDate today = data::Today();
  EXPECT_EQ(today.year, 2024);
  EXPECT_EQ(today.month, 6);
  EXPECT_EQ(today.day, 30);
  EXPECT_FALSE(data::ListingExpired(last_day, data::ListingDay(data::Today())));

  platform::SetClockForTest(LocalNoon(2024, 7, 1));
  EXPECT_TRUE(data::ListingExpired(last_day, data::ListingDay(data::Today())));
  // Yesterday's listing is over today; tomorrow's is not.
  EXPECT_TRUE(data::ListingExpired(last_day - 1, data::ListingDay({2024, 6, 30})));
  EXPECT_FALSE(data::ListingExpired(last_day + 1, data::ListingDay({2024, 6, 30})));
}

TEST_F(ListingExpiry, UnsetAndExtremeStoredDays) {
  const int32_t today = data::ListingDay({2026, 12, 22});
  EXPECT_TRUE(data::ListingExpired(0, today));
  // A stored day far in the past never wraps into the future.
  EXPECT_TRUE(data::ListingExpired(INT32_MIN, today));
  EXPECT_FALSE(data::ListingExpired(INT32_MAX, today));
}

}  // namespace
