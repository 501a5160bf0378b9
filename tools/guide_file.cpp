// Reading and checking the sysop's guide file. Touches the guide and looks
// at (but never writes) the screen files that it names.
#include "tools/guide_file.hpp"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "data/day_number.hpp"
#include "data/packet_name.hpp"
#include "data/restaurant_screens.hpp"
#include "data/value_labels.hpp"
#include "platform/dos_names.hpp"
#include "toolkit/screen/cp437.hpp"
#include "tools/utf8.hpp"

namespace tools {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One bit of a flag word and the words a sysop may write for it.
struct FlagName {
  uint16_t bit;
  std::vector<std::string> words;  // the first is the one listed in messages
};

// Each entry needs at least one word, because ReadFlags calls front() on the list for its
// messages. Further words are accepted spellings of the same bit, so "mc" and "MasterCard" both
// set PaymentMasterCard.
const std::vector<FlagName> kPaymentNames = {{data::PaymentVisa, {"Visa"}},
                                             {data::PaymentMasterCard, {"MC", "MasterCard"}},
                                             {data::PaymentAmericanExpress, {"American Express", "AmEx"}}};
const std::vector<FlagName> kServiceNames = {
    {data::ServiceDineIn, {"Dine In"}}, {data::ServiceCarryOut, {"Carry Out"}}, {data::ServiceDelivery, {"Delivery"}}};
const std::vector<FlagName> kMealNames = {
    {data::MealBreakfast, {"Breakfast"}}, {data::MealLunch, {"Lunch"}}, {data::MealDinner, {"Dinner"}}};

// Has to hold each key that ReadRestaurant reads, or a valid field would be reported as unknown.
// Of these, info, payment, services, meals and screens may be left out of an entry.
const std::set<std::string> kRestaurantKeys = {"name",     "info",  "expires", "reservations", "smoking",
                                               "attire",   "food",  "price",   "seating",      "payment",
                                               "services", "meals", "phone",   "packet",       "screens"};
const std::set<std::string> kGuideKeys = {"restaurants", "title", "help", "viewer"};

// Collects the problems of one restaurant, each prefixed with its name.
class Problems {
 public:
  // Keeps a reference to the caller's list, so the list must outlive this object. Problems of all
  // restaurants therefore land in one list, in the order they are found.
  Problems(std::vector<std::string>& all, std::string prefix) : all_(all), prefix_(std::move(prefix)) {}
  void Add(const std::string& field, const std::string& message) { all_.push_back(prefix_ + field + ": " + message); }

 private:
  std::vector<std::string>& all_;
  std::string prefix_;
};

// The code page 437 byte of a Unicode code point, if it has one.
std::optional<uint8_t> Cp437ByteOf(char32_t code_point) {
  // Printable ASCII has the same value in both codes. Control characters and 127 are not matched
  // here and find no byte in the loop below either, which is how they get rejected.
  if (code_point >= 32 && code_point < 127) return static_cast<uint8_t>(code_point);
  // Searches the decoding function backwards instead of keeping a second table, so the two
  // directions cannot disagree.
  for (int byte = 128; byte < 256; ++byte) {
    if (toolkit::Cp437ToUnicode(static_cast<uint8_t>(byte)) == code_point) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

// The text in code page 437, or a message saying which character has no place there.
std::optional<std::string> ToCp437(const std::string& text, std::string& message) {
  std::string bytes;
  for (size_t position = 0; position < text.size();) {
    // NextCodePoint moves position, so the start is kept to quote the whole multi-byte sequence in
    // the message.
    size_t start = position;
    char32_t code_point = NextCodePoint(text, position);
    std::optional<uint8_t> byte = Cp437ByteOf(code_point);
    if (!byte) {
      message = "the character \"" + text.substr(start, position - start) +
                "\" cannot be shown on a BBS terminal (code page 437; no control characters)";
      return std::nullopt;
    }
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

// A text field in code page 437 of 1 to max_bytes bytes (0 allowed when optional).
std::optional<std::string> ReadText(const json& value, const std::string& field, size_t max_bytes, bool required,
                                    Problems& problems) {
  if (!value.is_string()) {
    problems.Add(field, "must be a text in double quotes");
    return std::nullopt;
  }
  std::string message;
  // The conversion comes before the length checks because the record stores code page 437: "é" is
  // two bytes in the guide but counts as one character here.
  std::optional<std::string> bytes = ToCp437(value.get<std::string>(), message);
  if (!bytes) {
    problems.Add(field, message);
    return std::nullopt;
  }
  if (required && bytes->empty()) {
    problems.Add(field, "must not be empty");
    return std::nullopt;
  }
  // Too long a text is refused, not cut. The callers copy the result with memcpy and rely on this
  // limit to stay inside the field.
  if (bytes->size() > max_bytes) {
    problems.Add(field, "is " + std::to_string(bytes->size()) + " characters long; at most " +
                            std::to_string(max_bytes) + " fit");
    return std::nullopt;
  }
  return bytes;
}

// The texts of a table, quoted and separated for a message.
std::string ListLabels(const data::LabelTable& table) {
  std::string list;
  // Codes start at 1; 0 is no label and serves as the result of a failed read.
  for (int value = 1; value <= table.Count(); ++value) {
    if (!list.empty()) list += ", ";
    list += "\"" + std::string(data::LabelFor(table, value)) + "\"";
  }
  return list;
}

// A coded field: a label of the table (any case) or its number.
uint16_t ReadCode(const json& value, const std::string& field, const data::LabelTable& table, Problems& problems) {
  // An integer outside the table falls through to the message below, as do fractions, lists and
  // other types.
  if (value.is_number_integer()) {
    long long number = value.get<long long>();
    if (number >= 1 && number <= table.Count()) return static_cast<uint16_t>(number);
  } else if (value.is_string()) {
    // A result of 0 from ValueForLabel is taken as "no such label".
    if (int16_t code = data::ValueForLabel(table, value.get<std::string>())) return static_cast<uint16_t>(code);
  }
  problems.Add(
      field, value.dump() + " is not one of " + ListLabels(table) + " (or 1 to " + std::to_string(table.Count()) + ")");
  return 0;
}

// A flag word from a list of words (any case), or from a number 0 to 7.
uint16_t ReadFlags(const json& value, const std::string& field, const std::vector<FlagName>& names,
                   Problems& problems) {
  std::string known;
  // Only the first spelling of each flag is listed, giving for example "Visa", "MC", "American
  // Express" with the quotes included.
  for (const FlagName& name : names) known += (known.empty() ? "\"" : ", \"") + name.words.front() + "\"";
  // A number in range is taken as the finished flag word, without consulting names. Any other
  // number is not a list and gets the message below.
  if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 7) {
    return static_cast<uint16_t>(value.get<long long>());
  }
  if (!value.is_array()) {
    problems.Add(field, "must be a list of words out of " + known + ", for example [" + known + "]");
    return 0;
  }
  // An empty list is valid and gives 0. A repeated word changes nothing, since its bit is only set
  // again, and an unknown word is reported without stopping the rest of the list.
  uint16_t flags = 0;
  for (const json& word : value) {
    const FlagName* found = nullptr;
    for (const FlagName& name : names) {
      for (const std::string& spelling : name.words) {
        // An element that is not a string matches no spelling, so it is reported like an unknown
        // word.
        if (word.is_string() && platform::EqualIgnoringCase(word.get<std::string>(), spelling)) found = &name;
      }
    }
    if (found == nullptr) {
      problems.Add(field, word.dump() + " is not one of " + known);
    } else {
      flags = static_cast<uint16_t>(flags | found->bit);
    }
  }
  return flags;
}

// The listing day of a "YYYY-MM-DD" date.
int32_t ReadExpiry(const json& value, Problems& problems) {
  int year = 0, month = 0, day = 0;
  char dash1 = 0, dash2 = 0, extra = 0;
  bool valid = false;
  if (value.is_string()) {
    std::istringstream text(value.get<std::string>());
    // Numbers are read as decimal, so the leading zero in "08" does no harm.
    text >> year >> dash1 >> month >> dash2 >> day;
    // The order matters: the stream is tested before the attempt to read one more character, which
    // must fail so that "2025-01-31x" is refused. The month range also protects the index into
    // kDays below.
    valid = text && dash1 == '-' && dash2 == '-' && !(text >> extra) && year >= 1900 && year <= 9999 && month >= 1 &&
            month <= 12 && day >= 1;
    if (valid) {
      static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      // For 2024-02-29 the limit is 28 + 1 = 29, so it passes; in 2023 it stays 28. The year 1900
      // divides by 100 but not by 400, so 1900-02-29 is refused.
      valid = day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    }
  }
  if (!valid) {
    problems.Add("expires", value.dump() + " is not a date \"YYYY-MM-DD\" between 1900 and 9999");
    return 0;
  }
  return data::ListingDay({static_cast<int16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)});
}

// Ten digits: area code, exchange, line number.
void ReadPhone(const json& value, data::RestaurantRecord& record, Problems& problems) {
  // A value that is not a string becomes an empty text and so fails the length test.
  std::string digits = value.is_string() ? value.get<std::string>() : "";
  bool valid = digits.size() == 10 && digits.find_first_not_of("0123456789") == std::string::npos;
  if (!valid) {
    problems.Add("phone", value.dump() + " must be exactly 10 digits without separators, such as \"3125550123\"");
    return;
  }
  // Exactly ten digits are copied and no terminator is written.
  std::memcpy(record.PhoneNumber, digits.data(), 10);
}

// A packet name: a plain DOS base name of 1 to 8 characters.
void ReadPacket(const json& value, data::RestaurantRecord& record, Problems& problems) {
  std::string name = value.is_string() ? value.get<std::string>() : "";
  // This check must stay before the memcpy, which trusts the length.
  if (name.empty() || name.size() > 8) {
    problems.Add("packet", value.dump() + " must be a name of 1 to 8 characters (the packet is NAME.dnr)");
    return;
  }
  // Only the name's own bytes are written. StoredPacketName finds the end of a shorter name by its
  // zero byte, so the rest of the field must already be zero.
  std::memcpy(record.PacketName, name.data(), name.size());
  data::PacketBaseNameText checked;
  // PacketBaseName examines the record, so the name is stored first. A refused name stays there
  // and still takes part in the screen and duplicate checks.
  if (!data::PacketBaseName(record, checked)) {
    problems.Add("packet", value.dump() +
                               " may hold only letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~ "
                               "(no dot, slash, blank or extension)");
  }
}

// A path of the guide, taken from the guide's directory when relative.
std::string GuidePath(const fs::path& guide_directory, const std::string& path) {
  fs::path given(path);
  // Normalizing works on the text alone: with the guide in /bbs/guide, "../art/x.ans" becomes
  // /bbs/art/x.ans whether or not that file exists.
  return (given.is_absolute() ? given : guide_directory / given).lexically_normal().string();
}

// Reports the screens of the packet that are missing.
void CheckScreens(const std::string& directory, Problems& problems) {
  for (const char* screen : data::RestaurantFileNames) {
    // A missing directory yields one message for each screen; a directory bearing a screen's name
    // counts as missing too.
    if (!fs::is_regular_file(fs::path(directory) / screen)) {
      problems.Add("screens", "\"" + (fs::path(directory) / screen).string() + "\" is missing");
    }
  }
}

// Reads one restaurant; its problems are named after its position and name.
GuideRestaurant ReadRestaurant(const json& entry, size_t number, const fs::path& guide_directory,
                               std::vector<std::string>& all_problems) {
  // The name is added before it is checked, so even a restaurant with a bad name can be found, as
  // in: restaurant 3 "Luigi's": phone: ...
  std::string label = "restaurant " + std::to_string(number);
  if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
    label += " \"" + entry["name"].get<std::string>() + "\"";
  }
  Problems problems(all_problems, label + ": ");
  GuideRestaurant restaurant;
  if (!entry.is_object()) {
    problems.Add("entry", "must be an object { \"name\": ..., ... }");
    // The blank restaurant is still added to the guide, which keeps list positions in step with
    // the numbers in messages.
    return restaurant;
  }
  for (const auto& [key, value] : entry.items()) {
    // A misspelled required key gives two messages: "fod" is not a field, and food is missing.
    if (!kRestaurantKeys.count(key)) problems.Add(key, "is not a field of a restaurant");
  }
  for (const char* key :
       {"name", "expires", "reservations", "smoking", "attire", "food", "price", "seating", "phone", "packet"}) {
    if (!entry.contains(key)) problems.Add(key, "is missing");
  }
  data::RestaurantRecord& record = restaurant.record;
  // The entry is const, and looking up an absent key in a const json object is undefined, so each
  // read is guarded by contains. Fields are read independently, so one run reports the problems of
  // all of them.
  if (entry.contains("name")) {
    // One byte is kept back for the terminator, which CheckUniquePackets needs for its strlen.
    if (auto name = ReadText(entry["name"], "name", data::NameSize - 1, true, problems)) {
      std::memcpy(record.Name, name->data(), name->size());
    }
  }
  if (entry.contains("info")) {
    // The info text may be empty or fill the whole block, in which case no terminator follows it.
    if (auto info = ReadText(entry["info"], "info", data::InfoBlockSize, false, problems)) {
      std::memcpy(record.InfoBlock, info->data(), info->size());
    }
  }
  if (entry.contains("expires")) record.ListingExpiry = ReadExpiry(entry["expires"], problems);
  if (entry.contains("reservations")) {
    record.Reservations = ReadCode(entry["reservations"], "reservations", data::YesNoLabels, problems);
  }
  if (entry.contains("smoking")) record.Smoking = ReadCode(entry["smoking"], "smoking", data::YesNoLabels, problems);
  if (entry.contains("attire")) record.Attire = ReadCode(entry["attire"], "attire", data::AttireLabels, problems);
  if (entry.contains("food")) record.FoodType = ReadCode(entry["food"], "food", data::FoodTypeLabels, problems);
  if (entry.contains("price")) record.PriceRange = ReadCode(entry["price"], "price", data::PriceRangeLabels, problems);
  if (entry.contains("seating")) {
    record.SeatingSize = ReadCode(entry["seating"], "seating", data::SeatingSizeLabels, problems);
  }
  if (entry.contains("payment")) record.PaymentFlags = ReadFlags(entry["payment"], "payment", kPaymentNames, problems);
  if (entry.contains("services")) {
    record.ServiceFlags = ReadFlags(entry["services"], "services", kServiceNames, problems);
  }
  if (entry.contains("meals")) record.MealFlags = ReadFlags(entry["meals"], "meals", kMealNames, problems);
  if (entry.contains("phone")) ReadPhone(entry["phone"], record, problems);
  if (entry.contains("packet")) ReadPacket(entry["packet"], record, problems);

  // Taken from the record, so it is empty when ReadPacket refused the value for its type or
  // length.
  std::string packet = StoredPacketName(record);
  if (entry.contains("screens") && !entry["screens"].is_string()) {
    problems.Add("screens", "must be the path of a directory in double quotes");
  } else {
    std::string screens = entry.contains("screens") ? entry["screens"].get<std::string>() : "screens/" + packet;
    restaurant.screens_directory = GuidePath(guide_directory, screens);
    // Without a packet name the default path would be just "screens/", and reporting its files as
    // missing would only bury the packet problem already listed.
    if (!packet.empty() || entry.contains("screens")) CheckScreens(restaurant.screens_directory, problems);
  }
  return restaurant;
}

// A file of the guide's directory named by a top-level key, with its default.
std::string GuideFile(const json& guide, const char* key, const char* fallback, const fs::path& guide_directory,
                      std::vector<std::string>& problems) {
  if (guide.contains(key) && !guide[key].is_string()) {
    problems.push_back(std::string("guide: ") + key + ": must be a path in double quotes");
    // The empty path tells ReadGuide to skip its existence check, so the mistake is reported once.
    return {};
  }
  return GuidePath(guide_directory, guide.contains(key) ? guide[key].get<std::string>() : fallback);
}

// Reports packet names that two restaurants share (DOS names ignore case).
void CheckUniquePackets(const Guide& guide, std::vector<std::string>& problems) {
  std::set<std::string> seen;
  for (size_t i = 0; i < guide.restaurants.size(); ++i) {
    const data::RestaurantRecord& record = guide.restaurants[i].record;
    // Upper case makes "Luigi" and "LUIGI" collide.
    std::string packet = platform::UpperCase(StoredPacketName(record));
    // An empty name was already reported by ReadRestaurant and must not count as a duplicate.
    if (packet.empty()) continue;
    // The first holder of a name passes; each later one is reported.
    if (!seen.insert(packet).second) {
      problems.push_back("restaurant " + std::to_string(i + 1) + " \"" +
                         Cp437ToUtf8Text(record.Name, std::strlen(record.Name)) + "\": packet: \"" + packet +
                         "\" is already the packet of another restaurant");
    }
  }
}

}  // namespace

// The stored packet name, up to 8 characters or its terminator.
std::string StoredPacketName(const data::RestaurantRecord& record) {
  // The bound matters for a name that fills the field and has no terminator.
  return std::string(record.PacketName, strnlen(record.PacketName, data::PacketNameSize));
}

// Converts each byte to its UTF-8 form.
std::string Cp437ToUtf8Text(const char* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    char utf8[4];
    // Cp437ToUtf8 returns the number of bytes it wrote, which sets how much of the buffer is
    // appended.
    text.append(utf8, toolkit::Cp437ToUtf8(static_cast<uint8_t>(bytes[i]), utf8));
  }
  return text;
}

// Parses the JSON and reads every restaurant, collecting all problems.
Guide ReadGuide(const std::string& path, std::vector<std::string>& problems) {
  Guide guide;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems.push_back(path + ": cannot be read");
    return guide;
  }
  json document;
  try {
    document = json::parse(in);
  } catch (const json::exception& error) {
    problems.push_back(path + ": not valid JSON: " + error.what());
    return guide;
  }
  // Made absolute first, since a bare "guide.json" has no parent path of its own; the paths built
  // from it no longer depend on the working directory.
  const fs::path guide_directory = fs::absolute(fs::path(path)).parent_path();
  if (!document.is_object() || !document.contains("restaurants") || !document["restaurants"].is_array()) {
    problems.push_back(path + ": must be an object with a list \"restaurants\": [ ... ]");
    return guide;
  }
  for (const auto& [key, value] : document.items()) {
    if (!kGuideKeys.count(key)) problems.push_back("guide: " + key + ": is not a field of the guide");
  }
  const json& restaurants = document["restaurants"];
  // Too long a list is reported but still read, so problems in its entries show up in the same
  // run.
  if (restaurants.size() > static_cast<size_t>(data::TableCapacity)) {
    problems.push_back("guide: restaurants: " + std::to_string(restaurants.size()) +
                       " listed; the door holds at most " + std::to_string(data::TableCapacity));
  }
  for (size_t i = 0; i < restaurants.size(); ++i) {
    guide.restaurants.push_back(ReadRestaurant(restaurants[i], i + 1, guide_directory, problems));
  }
  // Runs after the loop because it compares all the stored records with each other.
  CheckUniquePackets(guide, problems);
  guide.title_screen = GuideFile(document, "title", "dnr.ans", guide_directory, problems);
  guide.help_screen = GuideFile(document, "help", "help.ans", guide_directory, problems);
  guide.viewer_directory = GuideFile(document, "viewer", "dnrview", guide_directory, problems);
  // Without a "viewer" field a missing dnrview folder is no fault: the
  // viewers installed with the tool are packed as they are.
  if (!document.contains("viewer") && !fs::exists(guide.viewer_directory)) guide.viewer_directory.clear();
  for (const std::string* screen : {&guide.title_screen, &guide.help_screen}) {
    // An empty path was already reported by GuideFile.
    if (!screen->empty() && !fs::is_regular_file(*screen)) problems.push_back("guide: \"" + *screen + "\" is missing");
  }
  // A viewer named in the guide must exist; the default reaches this test only if something by
  // that name is there, and is reported if that is a plain file.
  if (!guide.viewer_directory.empty() && !fs::is_directory(guide.viewer_directory)) {
    problems.push_back("guide: viewer: \"" + guide.viewer_directory + "\" is not a directory");
  }
  return guide;
}

}  // namespace tools
