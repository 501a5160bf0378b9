// Conversion of a RestaurantRecord from and to its 180 file bytes, field by
// field, little-endian. Touches nothing but the buffers it is given.
#include "data/restaurant_record.hpp"

#include <cstring>

#include "platform/little_endian.hpp"

namespace data {

// Reads every field from the file bytes, forcing the name's terminator.
RestaurantRecord DecodeRecord(const RecordBytes& bytes) {
  const uint8_t* b = bytes.data();
  RestaurantRecord record;
  std::memcpy(record.Name, b + NameOffset, NameSize);
  record.Name[NameSize - 1] = '\0';  // a name of 50 non-zero bytes is cut to 49
  std::memcpy(record.InfoBlock, b + InfoBlockOffset, InfoBlockSize);
  record.ListingExpiry = static_cast<int32_t>(platform::Get32(b + ListingExpiryOffset));
  std::memcpy(record.Reserved, b + ReservedOffset, ReservedSize);
  record.Reservations = platform::Get16(b + ReservationsOffset);
  record.PaymentFlags = platform::Get16(b + PaymentFlagsOffset);
  record.PriceRange = platform::Get16(b + PriceRangeOffset);
  record.FoodType = platform::Get16(b + FoodTypeOffset);
  record.SeatingSize = platform::Get16(b + SeatingSizeOffset);
  record.Smoking = platform::Get16(b + SmokingOffset);
  record.ServiceFlags = platform::Get16(b + ServiceFlagsOffset);
  record.MealFlags = platform::Get16(b + MealFlagsOffset);
  record.Attire = platform::Get16(b + AttireOffset);
  std::memcpy(record.PhoneNumber, b + PhoneNumberOffset, PhoneNumberSize);
  std::memcpy(record.PacketName, b + PacketNameOffset, PacketNameSize);
  record.PickCount = platform::Get16(b + PickCountOffset);
  return record;
}

// Lays every field out in the file's byte order.
RecordBytes EncodeRecord(const RestaurantRecord& record) {
  RecordBytes bytes{};
  uint8_t* b = bytes.data();
  std::memcpy(b + NameOffset, record.Name, NameSize);
  std::memcpy(b + InfoBlockOffset, record.InfoBlock, InfoBlockSize);
  platform::Put32(b + ListingExpiryOffset, static_cast<uint32_t>(record.ListingExpiry));
  std::memcpy(b + ReservedOffset, record.Reserved, ReservedSize);
  platform::Put16(b + ReservationsOffset, record.Reservations);
  platform::Put16(b + PaymentFlagsOffset, record.PaymentFlags);
  platform::Put16(b + PriceRangeOffset, record.PriceRange);
  platform::Put16(b + FoodTypeOffset, record.FoodType);
  platform::Put16(b + SeatingSizeOffset, record.SeatingSize);
  platform::Put16(b + SmokingOffset, record.Smoking);
  platform::Put16(b + ServiceFlagsOffset, record.ServiceFlags);
  platform::Put16(b + MealFlagsOffset, record.MealFlags);
  platform::Put16(b + AttireOffset, record.Attire);
  std::memcpy(b + PhoneNumberOffset, record.PhoneNumber, PhoneNumberSize);
  std::memcpy(b + PacketNameOffset, record.PacketName, PacketNameSize);
  platform::Put16(b + PickCountOffset, record.PickCount);
  return bytes;
}

}  // namespace data
