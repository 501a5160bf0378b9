// Decoding and encoding of the 180-byte restaurant record.
#include "data/restaurant_record.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/data/record_fixture.hpp"

namespace {

using data::DecodeRecord;
using data::EncodeRecord;

TEST(RestaurantRecord, DecodesEveryFieldFromItsOwnBytes) {
  data::RecordBytes bytes = data_test::DistinctRecordBytes();
  data::RestaurantRecord record = DecodeRecord(bytes);

  // The fixture's letters repeat after 26, so 49 characters end in W (48 % 26 = 22). The fiftieth
  // byte, X, gives way to the terminator.
  EXPECT_EQ(std::string(record.Name), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVW");
  EXPECT_EQ(std::string(record.Name).size(), 49u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(record.InfoBlock[i], i + 150) << i;
  // The top bit of 0x92345678 is set, so this also checks that the four bytes are joined into a
  // signed value.
  EXPECT_EQ(record.ListingExpiry, static_cast<int32_t>(0x92345678u));
  for (int i = 0; i < 38; ++i) EXPECT_EQ(record.Reserved[i], i + 104) << i;
  EXPECT_EQ(record.Reservations, 0x0102);
  EXPECT_EQ(record.PaymentFlags, 0x0304);
  EXPECT_EQ(record.PriceRange, 0x0506);
  EXPECT_EQ(record.FoodType, 0x0708);
  EXPECT_EQ(record.SeatingSize, 0x090A);
  EXPECT_EQ(record.Smoking, 0x0B0C);
  EXPECT_EQ(record.ServiceFlags, 0x0D0E);
  EXPECT_EQ(record.MealFlags, 0x0F10);
  EXPECT_EQ(record.Attire, 0x1112);
  // Phone number and packet name fill their fields without a terminator, so the length must be
  // given.
  EXPECT_EQ(std::string(record.PhoneNumber, 10), "3125550123");
  EXPECT_EQ(std::string(record.PacketName, 8), "PACKNAME");
  EXPECT_EQ(record.PickCount, 0xABCD);
}

TEST(RestaurantRecord, EncodesBackToTheSameBytesExceptTheForcedTerminator) {
  data::RecordBytes bytes = data_test::DistinctRecordBytes();
  data::RecordBytes expected = bytes;
  // Only the last name byte may change; the info block and reserved bytes must survive a load and
  // save untouched.
  expected[49] = 0;
  EXPECT_EQ(EncodeRecord(DecodeRecord(bytes)), expected);
}

TEST(RestaurantRecord, EncodesLittleEndianAtTheFieldOffsets) {
  data::RestaurantRecord record;
  record.ListingExpiry = 50000;  // 0x0000C350
  record.PickCount = 65535;
  record.Attire = 2;
  data::RecordBytes bytes = EncodeRecord(record);
  // The low byte comes first: 50000 = 0xC350 is stored as 50 C3 00 00.
  EXPECT_EQ(bytes[100], 0x50);
  EXPECT_EQ(bytes[101], 0xC3);
  EXPECT_EQ(bytes[102], 0x00);
  EXPECT_EQ(bytes[158], 2);
  EXPECT_EQ(bytes[159], 0);
  EXPECT_EQ(bytes[178], 0xFF);
  EXPECT_EQ(bytes[179], 0xFF);
}

}  // namespace
