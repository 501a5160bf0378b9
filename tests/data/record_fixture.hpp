// A restaurant record whose every field holds a distinct, recognisable value,
// as raw file bytes; shared by the data tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/restaurant_record.hpp"

namespace data_test {

// Bytes of a record with a different value in every field. The name fills
// all 50 bytes without a terminator, so the load has to cut it.
inline data::RecordBytes DistinctRecordBytes() {
  data::RecordBytes bytes{};
  for (int i = 0; i < 50; ++i) bytes[i] = static_cast<uint8_t>('A' + i % 26);
  for (int i = 50; i < 100; ++i) bytes[i] = static_cast<uint8_t>(i + 100);  // info block 150..199
  const uint8_t expiry[] = {0x78, 0x56, 0x34, 0x92};                        // 0x92345678, negative
  std::memcpy(&bytes[100], expiry, 4);
  for (int i = 104; i < 142; ++i) bytes[i] = static_cast<uint8_t>(i);  // reserved
  const uint16_t words[] = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10, 0x1112};
  for (int i = 0; i < 9; ++i) {
    bytes[142 + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
    bytes[143 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
  }
  std::memcpy(&bytes[160], "3125550123", 10);
  std::memcpy(&bytes[170], "PACKNAME", 8);
  bytes[178] = 0xCD;
  bytes[179] = 0xAB;
  return bytes;
}

}  // namespace data_test
