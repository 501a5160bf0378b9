// PacketSummary: the 136-byte temp.dat image packed into a downloaded
// packet, built from a restaurant record and read back by the offline
// viewer. Pure code; the download writes it.
#pragma once

#include <array>
#include <cstdint>

#include "data/restaurant_record.hpp"

namespace data {

constexpr int PacketSummarySize = 136;
using PacketSummary = std::array<uint8_t, PacketSummarySize>;

// Lays the record's fields out in temp.dat order: name, info block, the
// coded fields (payment, food, service, attire, meals, reservations,
// seating, smoking, price), the three phone parts and the packet name.
// The bytes behind the name's terminator are zero.
PacketSummary BuildPacketSummary(const RestaurantRecord& record);

// Reads a summary back into the record fields it carries (name, info block,
// the coded fields, phone number, packet name); the others stay 0. The
// name's last byte is forced to 0, as when a record is loaded.
RestaurantRecord DecodePacketSummary(const PacketSummary& summary);

}  // namespace data
