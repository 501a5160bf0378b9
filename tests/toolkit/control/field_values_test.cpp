// The value rules of DoorControl's fields: decimal numbers, minutes held in
// range, COM numbers held (never wrapped) past the setting's range, text cut
// to its field.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "toolkit/control/field_values.hpp"

namespace {

TEST(DecimalRule, ReadsBlanksSignAndDigits) {
  EXPECT_EQ(toolkit::ParseDecimal("  \t-12ab"), -12);
  EXPECT_EQ(toolkit::ParseDecimal("+0009"), 9);
  EXPECT_EQ(toolkit::ParseDecimal("x9"), 0);
  EXPECT_EQ(toolkit::ParseDecimal(""), 0);
  EXPECT_EQ(toolkit::ParseDecimal("- 5"), 0);
  EXPECT_GT(toolkit::ParseDecimal("99999999999999999999999999"), 0);
}

TEST(MinutesRule, HeldWithinTheSignedSixteenBitRange) {
  const struct {
    const char* text;
    int16_t minutes;
  } cases[] = {{"90", 90}, {"65535", 32767}, {"-40000", -32768}, {" 7 minutes", 7}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(toolkit::ParseMinutes(c.text), c.minutes) << "'" << c.text << "'";
}

TEST(PortRule, AComNumberPastTheSettingIsHeldAtTheLargestPortNeverWrapped) {
  const struct {
    int64_t com_number;
    int16_t port;
    bool held;
  } cases[] = {
      {1, 0, false},
      {2, 1, false},
      {0, -1, false},
      {-3, -1, false},
      {32767, 32766, false},
      {32768, toolkit::kLargestSerialPort, true},
      {65538, toolkit::kLargestSerialPort, true},  // would wrap to port 1 (COM2) in 16 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::SerialPortOfComNumber(c.com_number), c.port) << c.com_number;
    EXPECT_EQ(toolkit::ComNumberHeld(c.com_number), c.held) << c.com_number;
  }
}

TEST(TextRule, CutToTheCapacityAndTerminated) {
  char field[6];
  std::memset(field, 'x', sizeof field);
  toolkit::CopyCut(field, sizeof field - 1, "Dinoro guide");
  EXPECT_STREQ(field, "Dinor");
  toolkit::CopyCut(field, sizeof field - 1, "Hi");
  EXPECT_STREQ(field, "Hi");
}

}  // namespace
