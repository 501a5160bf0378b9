// Fuzz target for the master.dat loader and the pick counter. The input is
// the file: loaded, the table must hold its first 99 whole records in file
// order, each encoding back to its bytes (the name's last byte as 0), and
// the match list every restaurant in order. A pick of a restaurant chosen by
// the input's last byte (0 and past the table too) must change the file in
// that record's counter only, by one, or not at all when there is no such
// restaurant.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign: random files of dictionary tokens, and a file of five plain
// records with random bytes changed and cut short:
//   master_dat_fuzz [inputs (20000)] [seed]
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "data/restaurant_record.hpp"
#include "data/restaurant_table.hpp"
#include "platform/little_endian.hpp"
#include "tests/fuzz/fuzz_campaign.hpp"
#include "tests/fuzz/fuzz_toolkit.hpp"

namespace {

using fuzz_toolkit::Require;

// The file as it stands.
std::string ReadMaster() {
  std::string bytes;
  FILE* file = std::fopen(data::MasterFileName, "rb");
  Require(file != nullptr, "master.dat stays");
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

// The table holds the file's first whole records in order, and the match list all of them.
void RequireTableIsTheFile(const std::string& file) {
  const int whole = static_cast<int>(std::min<size_t>(file.size() / data::RecordSize, data::TableCapacity));
  Require(data::RestaurantCount == whole, "the table holds every whole record up to its capacity");
  Require(data::MatchCount == whole, "the match list holds every restaurant");
  for (int number = 1; number <= whole; ++number) {
    Require(data::MatchList[number] == number, "the match list is in file order");
    data::RecordBytes bytes;
    std::memcpy(bytes.data(), file.data() + static_cast<size_t>(number - 1) * data::RecordSize, bytes.size());
    bytes[data::NameSize - 1] = 0;
    Require(data::EncodeRecord(data::RestaurantTable[number]) == bytes, "each record encodes back to its bytes");
  }
}

// A pick changes the picked record's counter by one and nothing else.
void CheckPick(const std::string& before, int16_t picked) {
  const bool exists = picked >= 1 && picked <= data::RestaurantCount;
  Require(data::RecordPick(picked) == exists, "a pick is counted exactly when the restaurant exists");
  std::string expected = before;
  if (exists) {
    auto* counter = reinterpret_cast<uint8_t*>(expected.data()) + static_cast<size_t>(picked - 1) * data::RecordSize +
                    data::PickCountOffset;
    platform::Put16(counter, static_cast<uint16_t>(platform::Get16(counter) + 1));
    Require(data::RestaurantTable[picked].PickCount == platform::Get16(counter), "the table takes the count written");
  }
  Require(ReadMaster() == expected, "a pick changes its counter and nothing else");
}

void RunInput(const uint8_t* data, size_t size) {
  fuzz_toolkit::StartToolkit(nullptr);
  const std::string folder = fuzz_toolkit::EmptyScratchFolder();
  Require(chdir(folder.c_str()) == 0, "the scratch folder is the door's directory");
  const std::string file(reinterpret_cast<const char*>(data), size);
  fuzz_toolkit::WriteFile(data::MasterFileName, file);
  data::LoadRestaurants();
  RequireTableIsTheFile(file);
  CheckPick(file, static_cast<int16_t>(size == 0 ? 0 : data[size - 1] % (data::TableCapacity + 2)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size);
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 4000;

// A master.dat of five restaurants with their fields set as a guide sets them.
std::string PlainMaster() {
  std::string file;
  for (int number = 1; number <= 5; ++number) {
    data::RestaurantRecord record;
    std::snprintf(record.Name, sizeof record.Name, "Restaurant %d", number);
    record.PriceRange = static_cast<uint16_t>(number % 4);
    record.FoodType = static_cast<uint16_t>(number);
    record.PaymentFlags = data::PaymentVisa | data::PaymentMasterCard;
    record.MealFlags = data::MealLunch | data::MealDinner;
    std::memcpy(record.PhoneNumber, "5550100123", sizeof record.PhoneNumber);
    std::memcpy(record.PacketName, "ANCHOR", 6);
    record.PickCount = static_cast<uint16_t>(number == 5 ? 65535 : number * 7);
    const data::RecordBytes bytes = data::EncodeRecord(record);
    file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return file;
}

// That file with the input's bytes put at random places, and cut at a random length.
void RunMutatedMaster(std::mt19937& generator, const uint8_t* data, size_t size) {
  static const std::string plain = PlainMaster();
  std::string file = plain;
  std::uniform_int_distribution<size_t> place(0, file.size() - 1);
  for (size_t index = 0; index < size && index < 64; ++index) file[place(generator)] = static_cast<char>(data[index]);
  file.resize(std::uniform_int_distribution<size_t>(file.size() / 2, file.size())(generator));
  RunInput(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261230, "master_dat_fuzz", kLongestInput,
                                    "the table was the file and every pick counted once", RunMutatedMaster);
}

#endif
