// Loading master.dat into the fixed restaurant table, and the pick counter
// write-back. Touches master.dat only, through the shared open.
#include "data/restaurant_table.hpp"
#include "platform/little_endian.hpp"

#include <cstdio>

#include "data/shared_file.hpp"
#include "platform/directory_search.hpp"

namespace data {

RestaurantRecord RestaurantTable[TableCapacity + 1];
int16_t RestaurantCount = 0;
int16_t MatchList[TableCapacity + 1];
int16_t MatchCount = 0;
int16_t CurrentRestaurant = 0;

namespace {

// Whole records in the open file, at most the table's capacity.
int16_t CountRecords(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return 0;
  long length = std::ftell(stream);
  std::rewind(stream);
  if (length < 0) return 0;
  long records = length / RecordSize;
  return static_cast<int16_t>(records > TableCapacity ? TableCapacity : records);
}

// Reads records 1 to count into the table; stops at the first short read,
// so that only whole records are ever counted. The number read.
int16_t ReadRecords(std::FILE* stream, int16_t count) {
  for (int16_t k = 1; k <= count; ++k) {
    RecordBytes bytes{};
    if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return static_cast<int16_t>(k - 1);
    RestaurantTable[k] = DecodeRecord(bytes);
  }
  return count;
}

// Offset of a restaurant's PickCount in the file.
long PickCountPosition(int16_t restaurant) {
  return static_cast<long>(restaurant) * RecordSize - (RecordSize - PickCountOffset);
}

}  // namespace

// Loads the table and starts the match list with every restaurant.
MasterFileState LoadRestaurants() {
  // Looked at first: the shared open's last try creates a missing file.
  const bool existed = !platform::FindPlainFiles(MasterFileName).empty();
  SharedFile file = OpenSharedFile(MasterFileName, "r+b");
  const bool read = file.stream != nullptr;
  if (read) {
    int16_t count = ReadRecords(file.stream, CountRecords(file.stream));
    RestaurantCount = count;
    MatchCount = count;
  } else {
    // Second try; whatever it gives, the counts stay as they are.
    file = OpenSharedFile(MasterFileName, "wb+");
  }
  CloseSharedFile(file);
  for (int16_t k = 1; k <= RestaurantCount; ++k) MatchList[k] = k;
  if (!existed) return MasterFileState::kMissing;
  return read ? MasterFileState::kRead : MasterFileState::kNotOpened;
}

// Increments the counter that the file holds, under the lock.
bool RecordPick(int16_t restaurant) {
  if (restaurant < 1 || restaurant > RestaurantCount) return false;
  SharedFile file = OpenSharedFile(MasterFileName, "r+b");
  if (file.stream == nullptr) return false;
  const long position = PickCountPosition(restaurant);
  uint8_t counter[2] = {};
  bool written = std::fseek(file.stream, position, SEEK_SET) == 0 &&
                 std::fread(counter, 1, 2, file.stream) == 2;
  if (written) {
    platform::Put16(counter, static_cast<uint16_t>(platform::Get16(counter) + 1));
    // A seek is required between reading and writing the same stream.
    written = std::fseek(file.stream, position, SEEK_SET) == 0 && std::fputc(counter[0], file.stream) != EOF &&
              std::fputc(counter[1], file.stream) != EOF && std::fflush(file.stream) == 0;
  }
  if (written) RestaurantTable[restaurant].PickCount = platform::Get16(counter);
  CloseSharedFile(file);
  return written;
}

}  // namespace data
