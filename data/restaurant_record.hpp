// RestaurantRecord: one 180-byte record of master.dat, and its conversion
// from and to the file's bytes. Pure code: no files, no screen.
#pragma once

#include <array>
#include <cstdint>

namespace data {

constexpr int RecordSize = 180;
constexpr int TableCapacity = 99;

constexpr int NameSize = 50;
constexpr int InfoBlockSize = 50;
constexpr int ReservedSize = 38;
constexpr int PhoneNumberSize = 10;
constexpr int PacketNameSize = 8;

// Byte offsets of the fields inside a record.
constexpr int NameOffset = 0;
constexpr int InfoBlockOffset = 50;
constexpr int ListingExpiryOffset = 100;
constexpr int ReservedOffset = 104;
constexpr int ReservationsOffset = 142;
constexpr int PaymentFlagsOffset = 144;
constexpr int PriceRangeOffset = 146;
constexpr int FoodTypeOffset = 148;
constexpr int SeatingSizeOffset = 150;
constexpr int SmokingOffset = 152;
constexpr int ServiceFlagsOffset = 154;
constexpr int MealFlagsOffset = 156;
constexpr int AttireOffset = 158;
constexpr int PhoneNumberOffset = 160;
constexpr int PacketNameOffset = 170;
constexpr int PickCountOffset = 178;

using RecordBytes = std::array<uint8_t, RecordSize>;

// One restaurant as the door holds it in memory. Name is always
// zero-terminated (its last byte is forced to 0 on decoding); PhoneNumber
// and PacketName are fixed-width and need not be terminated. InfoBlock and
// Reserved are carried unread so that a record encodes back to its bytes.
struct RestaurantRecord {
  char Name[NameSize] = {};
  uint8_t InfoBlock[InfoBlockSize] = {};
  int32_t ListingExpiry = 0;
  uint8_t Reserved[ReservedSize] = {};
  uint16_t Reservations = 0;
  uint16_t PaymentFlags = 0;
  uint16_t PriceRange = 0;
  uint16_t FoodType = 0;
  uint16_t SeatingSize = 0;
  uint16_t Smoking = 0;
  uint16_t ServiceFlags = 0;
  uint16_t MealFlags = 0;
  uint16_t Attire = 0;
  char PhoneNumber[PhoneNumberSize] = {};
  char PacketName[PacketNameSize] = {};
  uint16_t PickCount = 0;
};

// Bits of the flag words; bits above 2 carry no meaning.
constexpr uint16_t PaymentVisa = 1, PaymentMasterCard = 2, PaymentAmericanExpress = 4;
constexpr uint16_t ServiceDineIn = 1, ServiceCarryOut = 2, ServiceDelivery = 4;
constexpr uint16_t MealBreakfast = 1, MealLunch = 2, MealDinner = 4;

// Reads every field of a record from its file bytes; byte 49 becomes 0.
RestaurantRecord DecodeRecord(const RecordBytes& bytes);
// Writes every field of a record into its file layout.
RecordBytes EncodeRecord(const RestaurantRecord& record);

}  // namespace data
