// Building the temp.dat image field by field, little-endian. Pure code.
#include "data/packet_summary.hpp"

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

}  // namespace

// Copies each field of the record to its place in the summary.
PacketSummary BuildPacketSummary(const RestaurantRecord& record) {
  PacketSummary summary{};
  uint8_t* s = summary.data();
  // The name up to and including its terminator; the decoded record always has one.
  const void* terminator = std::memchr(record.Name, '\0', NameSize);
  size_t name_length = terminator ? static_cast<size_t>(static_cast<const char*>(terminator) - record.Name)
                                  : NameSize - 1;
  std::memcpy(s + SummaryNameOffset, record.Name, name_length);
  std::memcpy(s + SummaryInfoBlockOffset, record.InfoBlock, InfoBlockSize);
  const uint16_t codes[] = {record.PaymentFlags, record.FoodType,     record.ServiceFlags,
                            record.Attire,       record.MealFlags,    record.Reservations,
                            record.SeatingSize,  record.Smoking,      record.PriceRange};
  for (size_t i = 0; i < std::size(codes); ++i) {
    WriteWord(s + SummaryCodesOffset + 2 * i, codes[i]);
  }
  std::memcpy(s + SummaryAreaCodeOffset, record.PhoneNumber, 3);
  std::memcpy(s + SummaryExchangeOffset, record.PhoneNumber + 3, 3);
  std::memcpy(s + SummaryLineNumberOffset, record.PhoneNumber + 6, 4);
  std::memcpy(s + SummaryPacketNameOffset, record.PacketName, PacketNameSize);
  return summary;
}

}  // namespace data
