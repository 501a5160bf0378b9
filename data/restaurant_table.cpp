// Loading master.dat into the fixed restaurant table, and the pick counter
// write-back. Touches master.dat only, through the shared open.
#include "data/restaurant_table.hpp"
#include "platform/little_endian.hpp"

#include <cstdio>
#include <string>

#include "data/shared_file.hpp"
#include "platform/fault_injection.hpp"
#include "platform/paths.hpp"
#include "toolkit/door_toolkit.hpp"

namespace data {

RestaurantRecord RestaurantTable[TableCapacity + 1];
int16_t RestaurantCount = 0;
int16_t MatchList[TableCapacity + 1];
int16_t MatchCount = 0;
int16_t CurrentRestaurant = 0;

namespace {

// Room for a problem's text: the door directory's path and a few words.
constexpr size_t kProblemTextSize = 4096 + 128;

// The open file's length in bytes (0 when it cannot be told); the stream is
// left at the beginning.
long FileLength(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return 0;
  long length = std::ftell(stream);
  std::rewind(stream);
  return length < 0 ? 0 : length;
}

// Whole records in a file of that length, at most the table's capacity.
int16_t CountRecords(long length) {
  long records = length / RecordSize;
  return static_cast<int16_t>(records > TableCapacity ? TableCapacity : records);
}

// What is wrong with master.dat, if anything ("" when nothing): not opened
// (held by another node past the wait, or not a plain file), missing or
// empty (the door has then created it empty), cut within a record or short
// of what its length promised, or longer than the table.
std::string MasterFileProblem(const SharedFile& file, long length, int16_t records_read) {
  const std::string where = "master.dat in " + platform::CurrentDirectory();
  char text[kProblemTextSize];
  if (file.stream == nullptr && file.result == platform::Result::kAccessDenied) {
    std::snprintf(text, sizeof text, "%s held by another node past the wait of %d seconds: no restaurants",
                  where.c_str(), SharedOpenWaitSeconds);
  } else if (file.stream == nullptr) {
    std::snprintf(text, sizeof text, "%s could not be opened (not a plain file, or no right to it): no restaurants",
                  where.c_str());
  } else if (length == 0) {
    std::snprintf(text, sizeof text, "%s missing or empty: no restaurants", where.c_str());
  } else if (length % RecordSize != 0 || records_read < CountRecords(length)) {
    std::snprintf(text, sizeof text, "%s short: %ld bytes, %d whole records of %d bytes read", where.c_str(), length,
                  records_read, RecordSize);
  } else if (length / RecordSize > TableCapacity) {
    std::snprintf(text, sizeof text, "%s holds %ld records; the first %d are used", where.c_str(), length / RecordSize,
                  TableCapacity);
  } else {
    return {};
  }
  return text;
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

// Loads the table, starts the match list with every restaurant and logs
// what is wrong with the file.
std::string LoadRestaurants() {
  SharedFile file = OpenSharedFile(MasterFileName, "r+b");
  const long length = file.stream != nullptr ? FileLength(file.stream) : 0;
  if (file.stream != nullptr) {
    int16_t count = ReadRecords(file.stream, CountRecords(length));
    RestaurantCount = count;
    MatchCount = count;
  }
  std::string problem = MasterFileProblem(file, length, RestaurantCount);
  if (!problem.empty()) DoorLog("problem: %s", problem.c_str());
  if (file.stream == nullptr) {
    // Second try; whatever it gives, the counts stay as they are.
    file = OpenSharedFile(MasterFileName, "wb+");
  }
  CloseSharedFile(file);
  for (int16_t k = 1; k <= RestaurantCount; ++k) MatchList[k] = k;
  return problem;
}

// Increments the counter that the file holds, under the lock.
bool RecordPick(int16_t restaurant) {
  if (restaurant < 1 || restaurant > RestaurantCount) return false;
  SharedFile file = OpenSharedFile(MasterFileName, "r+b");
  if (file.stream == nullptr) return false;
  const long position = PickCountPosition(restaurant);
  uint8_t counter[2] = {};
  bool written = std::fseek(file.stream, position, SEEK_SET) == 0 && std::fread(counter, 1, 2, file.stream) == 2;
  if (written) {
    platform::Put16(counter, static_cast<uint16_t>(platform::Get16(counter) + 1));
    // A seek is required between reading and writing the same stream.
    written = !platform::FaultStrikes(platform::FaultKind::kMasterWrite) &&
              std::fseek(file.stream, position, SEEK_SET) == 0 && std::fputc(counter[0], file.stream) != EOF &&
              std::fputc(counter[1], file.stream) != EOF && std::fflush(file.stream) == 0;
  }
  if (written) RestaurantTable[restaurant].PickCount = platform::Get16(counter);
  CloseSharedFile(file);
  return written;
}

}  // namespace data
