// Conversion of a RestaurantRecord from and to its 180 file bytes, field by
// field, little-endian. Touches nothing but the buffers it is given.
#include "data/restaurant_record.hpp"

#include <cstring>

namespace data {

// Reads a little-endian 16-bit word.
uint16_t ReadWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Reads a little-endian signed 32-bit value.
int32_t ReadLong(const uint8_t* bytes) {
  uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                   (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

// Writes a 16-bit word, low byte first.
void WriteWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Writes a signed 32-bit value, low byte first.
void WriteLong(uint8_t* bytes, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

// Reads every field from the file bytes, forcing the name's terminator.
RestaurantRecord DecodeRecord(const RecordBytes& bytes) {
  const uint8_t* b = bytes.data();
  RestaurantRecord record;
  std::memcpy(record.Name, b + NameOffset, NameSize);
  record.Name[NameSize - 1] = '\0';  // a name of 50 non-zero bytes is cut to 49
  std::memcpy(record.InfoBlock, b + InfoBlockOffset, InfoBlockSize);
  record.ListingExpiry = ReadLong(b + ListingExpiryOffset);
  std::memcpy(record.Reserved, b + ReservedOffset, ReservedSize);
  record.Reservations = ReadWord(b + ReservationsOffset);
  record.PaymentFlags = ReadWord(b + PaymentFlagsOffset);
  record.PriceRange = ReadWord(b + PriceRangeOffset);
  record.FoodType = ReadWord(b + FoodTypeOffset);
  record.SeatingSize = ReadWord(b + SeatingSizeOffset);
  record.Smoking = ReadWord(b + SmokingOffset);
  record.ServiceFlags = ReadWord(b + ServiceFlagsOffset);
  record.MealFlags = ReadWord(b + MealFlagsOffset);
  record.Attire = ReadWord(b + AttireOffset);
  std::memcpy(record.PhoneNumber, b + PhoneNumberOffset, PhoneNumberSize);
  std::memcpy(record.PacketName, b + PacketNameOffset, PacketNameSize);
  record.PickCount = ReadWord(b + PickCountOffset);
  return record;
}

// Lays every field out in the file's byte order.
RecordBytes EncodeRecord(const RestaurantRecord& record) {
  RecordBytes bytes{};
  uint8_t* b = bytes.data();
  std::memcpy(b + NameOffset, record.Name, NameSize);
  std::memcpy(b + InfoBlockOffset, record.InfoBlock, InfoBlockSize);
  WriteLong(b + ListingExpiryOffset, record.ListingExpiry);
  std::memcpy(b + ReservedOffset, record.Reserved, ReservedSize);
  WriteWord(b + ReservationsOffset, record.Reservations);
  WriteWord(b + PaymentFlagsOffset, record.PaymentFlags);
  WriteWord(b + PriceRangeOffset, record.PriceRange);
  WriteWord(b + FoodTypeOffset, record.FoodType);
  WriteWord(b + SeatingSizeOffset, record.SeatingSize);
  WriteWord(b + SmokingOffset, record.Smoking);
  WriteWord(b + ServiceFlagsOffset, record.ServiceFlags);
  WriteWord(b + MealFlagsOffset, record.MealFlags);
  WriteWord(b + AttireOffset, record.Attire);
  std::memcpy(b + PhoneNumberOffset, record.PhoneNumber, PhoneNumberSize);
  std::memcpy(b + PacketNameOffset, record.PacketName, PacketNameSize);
  WriteWord(b + PickCountOffset, record.PickCount);
  return bytes;
}

}  // namespace data
