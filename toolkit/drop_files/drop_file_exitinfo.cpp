// EXITINFO.BBS: chosen layout by the file's size, the settings taken from the
// record (then DORINFO1.DEF beside it), and the record rebuilt for the
// write-back. Reads files; writes DoorControl and the drop-file state.
#include "toolkit/drop_files/drop_file_exitinfo.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/little_endian.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/drop_files/drop_file_find.hpp"
#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/drop_files/drop_line_table.hpp"

namespace toolkit {
namespace {

constexpr size_t kSmallestRecord = 452;
constexpr size_t kBasicRecord = 476;
constexpr size_t kExtrasLimit = 1493;  // from here: basic record plus 1017-byte extension
constexpr size_t kExtrasRead = 902;
constexpr size_t kExtrasWritten = 644;

// Record offsets of the settings in the layouts below 2363 bytes.
constexpr size_t kSpeed = 0;
constexpr size_t kAttribute = 360;
constexpr size_t kSecurity = 373;
constexpr size_t kCounters = 375;
constexpr size_t kTimeUsed = 387;
constexpr size_t kScreenLength = 389;
constexpr size_t kSecondAttribute = 392;
constexpr size_t kTimeRaised = 435;
constexpr uint8_t kPagePausingBit = 1 << 2;
constexpr uint8_t kAnsiBit = 1 << 3;
constexpr uint8_t kAvatarBit = 1 << 1;

// One field of the record: its offset, how it is taken into its setting and
// how the setting is put back, so that each place is stated once.
struct RecordField {
  size_t offset;
  void (*take)(const uint8_t* bytes);
  void (*put)(uint8_t* bytes);
};

// A length-prefixed text of up to Capacity characters; one longer than that
// is taken as empty, and the unused bytes are written as zero.
template <auto Member, size_t Capacity>
void TakeRecordText(const uint8_t* bytes) {
  static_assert(Capacity <= FieldCapacity(Member), "the setting is smaller than the record's text");
  char* setting = DoorControl.*Member;
  const size_t length = bytes[0];
  if (length > Capacity) {
    setting[0] = '\0';
    return;
  }
  std::memcpy(setting, bytes + 1, length);
  setting[length] = '\0';
}
template <auto Member, size_t Capacity>
void PutRecordText(uint8_t* bytes) {
  const char* setting = DoorControl.*Member;
  const size_t length = strnlen(setting, Capacity);
  bytes[0] = static_cast<uint8_t>(length);
  std::memset(bytes + 1, 0, Capacity);
  std::memcpy(bytes + 1, setting, length);
}
template <size_t Offset, auto Member, size_t Capacity>
constexpr RecordField TextAt() {
  return {Offset, &TakeRecordText<Member, Capacity>, &PutRecordText<Member, Capacity>};
}

// A 16-bit number, whatever the width of its setting.
template <auto Member>
void TakeWord(const uint8_t* bytes) {
  using Setting = std::remove_reference_t<decltype(DoorControl.*Member)>;
  DoorControl.*Member = static_cast<Setting>(platform::Get16(bytes));
}
template <auto Member>
void PutWord(uint8_t* bytes) {
  platform::Put16(bytes, static_cast<uint16_t>(DoorControl.*Member));
}
template <size_t Offset, auto Member>
constexpr RecordField WordAt() {
  return {Offset, &TakeWord<Member>, &PutWord<Member>};
}

// A flag held in one bit of a byte; the byte's other bits stay as read.
template <auto Member, uint8_t Bit>
void TakeBit(const uint8_t* bytes) {
  DoorControl.*Member = (bytes[0] & Bit) != 0;
}
template <auto Member, uint8_t Bit>
void PutBit(uint8_t* bytes) {
  bytes[0] = static_cast<uint8_t>((bytes[0] & ~Bit) | (DoorControl.*Member ? Bit : 0));
}
template <size_t Offset, auto Member, uint8_t Bit>
constexpr RecordField BitAt() {
  return {Offset, &TakeBit<Member, Bit>, &PutBit<Member, Bit>};
}

// The connection speed. The field holds 16 bits: a faster line (115200 from
// DORINFO1.DEF) would come back as a wrong rate, so the record keeps the
// rate it held.
void TakeSpeed(const uint8_t* bytes) { DoorControl.SerialBps = platform::Get16(bytes); }
void PutSpeed(uint8_t* bytes) {
  if (DoorControl.SerialBps <= 0xFFFF) platform::Put16(bytes, DoorControl.SerialBps);
}

using R = DoorControlRecord;

// Fields that every layout holds at these places.
constexpr RecordField kCommonFields[] = {
    {kSpeed, &TakeSpeed, &PutSpeed},
    TextAt<241, &R::UserName, 35>(),
    TextAt<277, &R::UserLocation, 25>(),
};
// Fields placed so only in the layouts below 2363 bytes.
constexpr RecordField kBasicFields[] = {
    TextAt<303, &R::UserPassword, 15>(),
    TextAt<319, &R::DataPhone, 12>(),
    TextAt<332, &R::HomePhone, 12>(),
    TextAt<345, &R::LastCallTime, 5>(),
    TextAt<351, &R::LastCallDate, 8>(),
    BitAt<kAttribute, &R::PagePausing, kPagePausingBit>(),
    BitAt<kAttribute, &R::AnsiMode, kAnsiBit>(),
    WordAt<kSecurity, &R::SecurityLevel>(),
    WordAt<kCounters, &R::TimesOn>(),
    WordAt<kCounters + 2, &R::Uploads>(),
    WordAt<kCounters + 4, &R::Downloads>(),
    WordAt<kCounters + 6, &R::KbUploaded>(),
    WordAt<kCounters + 8, &R::KbDownloaded>(),
    WordAt<kCounters + 10, &R::KbDownloadedToday>(),
    WordAt<kScreenLength, &R::ScreenLength>(),
    BitAt<kSecondAttribute, &R::AvatarMode, kAvatarBit>(),
    TextAt<400, &R::EventTime, 5>(),
    TextAt<420, &R::LoginTime, 5>(),
};

// True for the layouts that place every field at the offsets above.
bool BasicPlaces(DropFileKind kind) { return kind != DropFileKind::kExitInfoExtended; }

// The layout a file size selects; none below 452 bytes.
DropFileKind LayoutForSize(long size) {
  if (size < static_cast<long>(kSmallestRecord)) return DropFileKind::kNone;
  if (size <= static_cast<long>(kBasicRecord)) return DropFileKind::kExitInfoBasic;
  if (size < static_cast<long>(kExtrasLimit)) return DropFileKind::kExitInfoExtras;
  if (size < static_cast<long>(kExitInfoRecordSize)) return DropFileKind::kExitInfoExtension;
  return DropFileKind::kExitInfoExtended;
}

// How many bytes of the record are read for a layout and file size.
size_t BytesRead(DropFileKind kind, long size) {
  if (kind == DropFileKind::kExitInfoBasic) return static_cast<size_t>(size);
  if (kind == DropFileKind::kExitInfoExtras) return size < static_cast<long>(kExtrasRead) ? size : kExtrasRead;
  if (kind == DropFileKind::kExitInfoExtension) return kExtrasLimit;
  return kExitInfoRecordSize;
}

// Copies the record's values into the settings.
void TakeRecord(const uint8_t* record, DropFileKind kind) {
  for (const RecordField& field : kCommonFields) field.take(record + field.offset);
  if (!BasicPlaces(kind)) return;
  for (const RecordField& field : kBasicFields) field.take(record + field.offset);
}

// Puts the current settings into the record.
void PutRecord(uint8_t* record, DropFileKind kind) {
  for (const RecordField& field : kCommonFields) field.put(record + field.offset);
  if (!BasicPlaces(kind)) return;
  for (const RecordField& field : kBasicFields) field.put(record + field.offset);
}

// The size of an open file, -1 when it cannot be told.
long FileSize(FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(stream);
  std::rewind(stream);
  return size;
}

}  // namespace

DropFileKind ReadExitInfo(const std::string& path, const std::string& directory) {
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return DropFileKind::kNone;
  const long size = FileSize(stream);
  const DropFileKind kind = LayoutForSize(size);
  DropFileState& state = DropFile();
  state.exitinfo.fill(0);
  state.exitinfo_size = kind == DropFileKind::kNone ? 0 : BytesRead(kind, size);
  const size_t got = std::fread(state.exitinfo.data(), 1, state.exitinfo_size, stream);
  std::fclose(stream);
  if (kind == DropFileKind::kNone || got != state.exitinfo_size) return DropFileKind::kNone;
  TakeRecord(state.exitinfo.data(), kind);
  const std::string dorinfo = FindReadableFileIgnoringCase(directory, "DORINFO1.DEF");
  TextFile file;
  if (dorinfo.empty() || !ReadTextFile(dorinfo, &file) || !ReadDorinfo(file)) return DropFileKind::kNone;
  return kind;
}

size_t ExitInfoWrittenSize(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::kExitInfoBasic: return kBasicRecord;
    case DropFileKind::kExitInfoExtras: return kExtrasWritten;
    case DropFileKind::kExitInfoExtension: return kExtrasLimit;
    case DropFileKind::kExitInfoExtended: return kExitInfoRecordSize;
    default: return 0;
  }
}

std::string ExitInfoRecordForWriteBack(int minutes_granted) {
  const DropFileState& state = DropFile();
  std::array<uint8_t, kExitInfoRecordSize> record = state.exitinfo;
  PutRecord(record.data(), state.kind);
  if (BasicPlaces(state.kind)) {
    uint8_t* time_used = record.data() + kTimeUsed;
    uint8_t* time_raised = record.data() + kTimeRaised;
    platform::Put16(time_used, static_cast<uint32_t>(platform::Get16(time_used) - minutes_granted));
    platform::Put16(time_raised, static_cast<uint32_t>(platform::Get16(time_raised) + minutes_granted));
  }
  return std::string(reinterpret_cast<const char*>(record.data()), ExitInfoWrittenSize(state.kind));
}

}  // namespace toolkit
