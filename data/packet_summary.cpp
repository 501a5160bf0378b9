// The temp.dat image, built and read field by field, little-endian. Pure code.
#include "data/packet_summary.hpp"
#include "platform/little_endian.hpp"

#include <cstring>

namespace data {

namespace {

constexpr int SummaryNameOffset = 0;
constexpr int SummaryInfoBlockOffset = 50;
constexpr int SummaryCodesOffset = 100;
constexpr int SummaryAreaCodeOffset = 118;
constexpr int SummaryExchangeOffset = 121;
constexpr int SummaryLineNumberOffset = 124;
constexpr int SummaryPacketNameOffset = 128;

// The coded fields in summary order, as members of the record.
constexpr uint16_t RestaurantRecord::*kSummaryCodes[] = {
    &RestaurantRecord::PaymentFlags, &RestaurantRecord::FoodType,  &RestaurantRecord::ServiceFlags,
    &RestaurantRecord::Attire,       &RestaurantRecord::MealFlags, &RestaurantRecord::Reservations,
    &RestaurantRecord::SeatingSize,  &RestaurantRecord::Smoking,   &RestaurantRecord::PriceRange};

}  // namespace

// Copies each field of the record to its place in the summary.
PacketSummary BuildPacketSummary(const RestaurantRecord& record) {
  PacketSummary summary{};
  uint8_t* s = summary.data();
  // The name up to and including its terminator; the decoded record always has one.
  const void* terminator = std::memchr(record.Name, '\0', NameSize);
  size_t name_length =
      terminator ? static_cast<size_t>(static_cast<const char*>(terminator) - record.Name) : NameSize - 1;
  std::memcpy(s + SummaryNameOffset, record.Name, name_length);
  std::memcpy(s + SummaryInfoBlockOffset, record.InfoBlock, InfoBlockSize);
  for (size_t i = 0; i < std::size(kSummaryCodes); ++i) {
    platform::Put16(s + SummaryCodesOffset + 2 * i, record.*kSummaryCodes[i]);
  }
  std::memcpy(s + SummaryAreaCodeOffset, record.PhoneNumber, 3);
  std::memcpy(s + SummaryExchangeOffset, record.PhoneNumber + 3, 3);
  std::memcpy(s + SummaryLineNumberOffset, record.PhoneNumber + 6, 4);
  std::memcpy(s + SummaryPacketNameOffset, record.PacketName, PacketNameSize);
  return summary;
}

// Copies each carried field back from its place in the summary.
RestaurantRecord DecodePacketSummary(const PacketSummary& summary) {
  RestaurantRecord record;
  const uint8_t* s = summary.data();
  std::memcpy(record.Name, s + SummaryNameOffset, NameSize);
  record.Name[NameSize - 1] = '\0';
  std::memcpy(record.InfoBlock, s + SummaryInfoBlockOffset, InfoBlockSize);
  for (size_t i = 0; i < std::size(kSummaryCodes); ++i) {
    record.*kSummaryCodes[i] = platform::Get16(s + SummaryCodesOffset + 2 * i);
  }
  std::memcpy(record.PhoneNumber, s + SummaryAreaCodeOffset, 3);
  std::memcpy(record.PhoneNumber + 3, s + SummaryExchangeOffset, 3);
  std::memcpy(record.PhoneNumber + 6, s + SummaryLineNumberOffset, 4);
  std::memcpy(record.PacketName, s + SummaryPacketNameOffset, PacketNameSize);
  return record;
}

}  // namespace data
