// The temp.dat image: exact bytes built from a record.
#include "data/packet_summary.hpp"

#include <gtest/gtest.h>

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

}  // namespace
