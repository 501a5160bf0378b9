// The temp.dat image: exact bytes built from a record.
#include "data/packet_summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/data/record_fixture.hpp"

namespace {

TEST(PacketSummary, CarriesEachFieldToItsPlaceInSummaryOrder) {
  data::RecordBytes bytes = data_test::DistinctRecordBytes();
  bytes[20] = 0;  // a name of 20 characters; the bytes behind it must not be carried
  data::PacketSummary summary = data::BuildPacketSummary(data::DecodeRecord(bytes));

  data::PacketSummary expected{};
  for (int i = 0; i < 20; ++i) expected[i] = bytes[i];
  for (int i = 50; i < 100; ++i) expected[i] = bytes[i];
  // payment, food, service, attire, meals, reservations, seating, smoking, price
  const int record_word_offsets[] = {144, 148, 154, 158, 156, 142, 150, 152, 146};
  for (int i = 0; i < 9; ++i) {
    expected[100 + 2 * i] = bytes[record_word_offsets[i]];
    expected[101 + 2 * i] = bytes[record_word_offsets[i] + 1];
  }
  for (int i = 0; i < 18; ++i) expected[118 + i] = bytes[160 + i];  // phone parts, packet name
  EXPECT_EQ(summary, expected);
  EXPECT_EQ(summary.size(), 136u);
}

TEST(PacketSummary, ANameOf49CharactersKeepsItsTerminator) {
  data::PacketSummary summary = data::BuildPacketSummary(data::DecodeRecord(data_test::DistinctRecordBytes()));
  EXPECT_EQ(summary[48], 'W');
  EXPECT_EQ(summary[49], 0);
}

TEST(PacketSummary, ReadsBackEveryCarriedField) {
  data::RestaurantRecord record = data::DecodeRecord(data_test::DistinctRecordBytes());
  data::RestaurantRecord back = data::DecodePacketSummary(data::BuildPacketSummary(record));
  // The fields temp.dat does not carry come back as 0.
  record.ListingExpiry = 0;
  std::fill(std::begin(record.Reserved), std::end(record.Reserved), 0);
  record.PickCount = 0;
  EXPECT_EQ(data::EncodeRecord(back), data::EncodeRecord(record));
}

TEST(PacketSummary, ANameWithoutTerminatorIsCutAt49Characters) {
  data::PacketSummary summary{};
  std::fill(summary.begin(), summary.begin() + 50, 'N');
  EXPECT_EQ(std::string(data::DecodePacketSummary(summary).Name), std::string(49, 'N'));
}

}  // namespace
