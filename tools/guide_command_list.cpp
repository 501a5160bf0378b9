// dinoro-guide list MASTER.DAT: each restaurant of a data file, readable.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "data/day_number.hpp"
#include "data/packet_name.hpp"
#include "data/value_labels.hpp"
#include "tools/guide_command.hpp"
#include "tools/guide_file.hpp"

namespace guide_command {

namespace fs = std::filesystem;

namespace {

// The calendar date of a listing day ("YYYY-MM-DD").
std::string DateOfListingDay(int32_t listing_day) {
  // Gregorian date of a Julian Day Number (Richards' algorithm).
  int64_t j = static_cast<int64_t>(listing_day) + data::ListingDayBase;
  // Turns the Gregorian day count into a Julian calendar one by adding the days by which the two
  // calendars differ. For day 2451545 the quotient is 68, the correction 51 - 38 = 13, and f is
  // 2452959. The divisions must stay whole-number divisions in this order, as each one's rounding
  // down is part of the method.
  int64_t f = j + 1401 + (((4 * j + 274277) / 146097) * 3) / 4 - 38;
  int64_t e = 4 * f + 3;
  // e counts quarter days, 1461 to a year, and the year starts in March so that the leap day comes
  // last. In the example e is 9811839, its remainder 1224 and h 1532.
  int64_t h = 5 * ((e % 1461) / 4) + 2;
  // Five months from March on span 153 days, so h / 153 is the month and the remainder gives the
  // day: 1532 leaves 2, which makes day 1.
  int64_t day = (h % 153) / 5 + 1;
  int64_t month = ((h / 153 + 2) % 12) + 1;
  // January and February belong to the March year before, so (14 - month) / 12 adds 1 for them and
  // 0 for later months. The example gives 6715 - 4716 + 1, so 2000-01-01.
  int64_t year = e / 1461 - 4716 + (14 - month) / 12;
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day));
  return text;
}

// The label of a code, or the number itself with a mark when it has none.
std::string CodeText(const data::LabelTable& table, uint16_t value) {
  const char* label = data::LabelFor(table, value);
  // A code without a label stays visible instead of failing the listing: 12 would show as "?12".
  return label ? label : "?" + std::to_string(value);
}

// The words of the set bits of a flag word.
std::string FlagText(uint16_t flags, const data::LabelTable& words) {
  std::string text;
  for (int value = 1; value <= words.Count(); ++value) {
    // Word number 1 belongs to the lowest bit, so flags of 5 give the first and third words. Set
    // bits beyond the table's last word are not shown.
    if (flags & (1 << (value - 1))) text += (text.empty() ? "" : ", ") + std::string(data::LabelFor(words, value));
  }
  return text.empty() ? "none" : text;
}

// A fixed-width field of the record, with bytes outside printable ASCII shown as \xNN.
std::string Printable(const char* bytes, size_t length) {
  std::string text;
  // The length is tested before the byte is read, because a field filled to its full width has no
  // terminating zero.
  for (size_t i = 0; i < length && bytes[i] != '\0'; ++i) {
    // Without the unsigned type a byte such as 0xE9 could turn negative and print as \xFFFFFFE9,
    // which does not fit the buffer below.
    auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte >= 32 && byte < 127) {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

// The phone number as "(312) 555-0142", or its bytes when they are no ten digits.
std::string PhoneText(const data::RestaurantRecord& record) {
  std::string digits(record.PhoneNumber, data::PhoneNumberSize);
  // A zero byte is no digit either, so a blank phone field takes this path and prints as nothing.
  if (digits.find_first_not_of("0123456789") != std::string::npos) {
    return Printable(record.PhoneNumber, data::PhoneNumberSize);
  }
  return "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6);
}

}  // namespace

// list MASTER.DAT
int List(const fs::path& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    std::cerr << "dinoro-guide: cannot read " << path.string() << "\n";
    return kExitErrors;
  }
  // Whole-number division leaves out a partial record at the end, which the last line reports. An
  // empty file lists nothing and ends with "0 restaurants".
  const size_t count = bytes.size() / data::RecordSize;
  // Taken once before the loop, so that every record is judged against the same day even if
  // midnight passes meanwhile.
  const int32_t today = data::ListingDay(data::Today());
  for (size_t k = 1; k <= count; ++k) {
    data::RecordBytes raw;
    std::memcpy(raw.data(), bytes.data() + (k - 1) * data::RecordSize, raw.size());
    const data::RestaurantRecord r = data::DecodeRecord(raw);
    // Filled by PacketBaseName but not printed: only the result is used, to mark the name, while
    // the listing shows the raw bytes of the field.
    data::PacketBaseNameText usable;
    std::cout << k << ". " << tools::Cp437ToUtf8Text(r.Name, std::strlen(r.Name)) << "\n"
              << "   picks " << r.PickCount << ", packet " << Printable(r.PacketName, data::PacketNameSize)
              << (data::PacketBaseName(r, usable) ? "" : " (not usable)") << ", phone " << PhoneText(r)
              << ", listed until " << DateOfListingDay(r.ListingExpiry)
              << (data::ListingExpired(r.ListingExpiry, today) ? " (expired)" : "") << "\n"
              << "   food " << CodeText(data::FoodTypeLabels, r.FoodType) << ", price "
              << CodeText(data::PriceRangeLabels, r.PriceRange) << ", seating "
              << CodeText(data::SeatingSizeLabels, r.SeatingSize) << ", reservations "
              << CodeText(data::YesNoLabels, r.Reservations) << ", smoking " << CodeText(data::YesNoLabels, r.Smoking)
              << ", attire " << CodeText(data::AttireLabels, r.Attire) << "\n"
              << "   meals " << FlagText(r.MealFlags, data::MealFlagLabels) << "; services "
              << FlagText(r.ServiceFlags, data::ServiceFlagLabels) << "; payment "
              << FlagText(r.PaymentFlags, data::PaymentFlagLabels) << "\n";
  }
  std::cout << CountOf(count, "restaurant");
  // The loop above has listed the records past the door's capacity too; this only tells the sysop
  // that the door will not load them.
  if (count > static_cast<size_t>(data::TableCapacity)) {
    std::cout << " (the door loads the first " << data::TableCapacity << ")";
  }
  if (bytes.size() % data::RecordSize != 0) {
    std::cout << "; " << bytes.size() % data::RecordSize << " bytes of an incomplete record at the end are ignored";
  }
  std::cout << "\n";
  return 0;
}

}  // namespace guide_command
