// EXITINFO.BBS: chosen layout by the file's size, the settings taken from the
// record (then DORINFO1.DEF beside it), and the record rebuilt for the
// write-back. Reads files; writes DoorControl and the drop-file state.
#include "toolkit/drop_files/drop_file_exitinfo.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/little_endian.hpp"
#include "toolkit/drop_files/drop_file_find.hpp"
#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/startup/door_control.hpp"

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

// A length-prefixed text field of the record and the setting it feeds.
struct TextField {
  size_t offset;
  size_t capacity;
  size_t setting;  // offset of the char array in DoorControlRecord
};

// Fields that every layout holds at these places.
constexpr TextField kCommonTexts[] = {
    {241, 35, offsetof(DoorControlRecord, UserName)},
    {277, 25, offsetof(DoorControlRecord, UserLocation)},
};
// Fields placed so only in the layouts below 2363 bytes.
constexpr TextField kBasicTexts[] = {
    {303, 15, offsetof(DoorControlRecord, UserPassword)},
    {319, 12, offsetof(DoorControlRecord, DataPhone)},
    {332, 12, offsetof(DoorControlRecord, HomePhone)},
    {345, 5, offsetof(DoorControlRecord, LastCallTime)},
    {351, 8, offsetof(DoorControlRecord, LastCallDate)},
    {400, 5, offsetof(DoorControlRecord, EventTime)},
    {420, 5, offsetof(DoorControlRecord, LoginTime)},
};

// The text setting a field feeds.
char* SettingText(const TextField& field) { return reinterpret_cast<char*>(&DoorControl) + field.setting; }

// Takes a length-prefixed text; one longer than its setting counts as empty.
void TakeRecordText(const uint8_t* record, const TextField& field) {
  char* setting = SettingText(field);
  const size_t length = record[field.offset];
  if (length > field.capacity) {
    setting[0] = '\0';
    return;
  }
  std::memcpy(setting, record + field.offset + 1, length);
  setting[length] = '\0';
}

// Writes a setting back as a length-prefixed text, the unused bytes zero.
void PutRecordText(uint8_t* record, const TextField& field) {
  const char* setting = SettingText(field);
  const size_t length = strnlen(setting, field.capacity);
  record[field.offset] = static_cast<uint8_t>(length);
  std::memset(record + field.offset + 1, 0, field.capacity);
  std::memcpy(record + field.offset + 1, setting, length);
}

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
  DoorControlRecord& control = DoorControl;
  control.SerialBps = platform::Get16(record + kSpeed);
  for (const TextField& field : kCommonTexts) TakeRecordText(record, field);
  if (!BasicPlaces(kind)) return;
  for (const TextField& field : kBasicTexts) TakeRecordText(record, field);
  control.PagePausing = (record[kAttribute] & kPagePausingBit) != 0;
  control.AnsiMode = (record[kAttribute] & kAnsiBit) != 0;
  control.SecurityLevel = static_cast<int16_t>(platform::Get16(record + kSecurity));
  control.TimesOn = platform::Get16(record + kCounters);
  control.Uploads = platform::Get16(record + kCounters + 2);
  control.Downloads = platform::Get16(record + kCounters + 4);
  control.KbUploaded = platform::Get16(record + kCounters + 6);
  control.KbDownloaded = platform::Get16(record + kCounters + 8);
  control.KbDownloadedToday = platform::Get16(record + kCounters + 10);
  control.ScreenLength = static_cast<int16_t>(platform::Get16(record + kScreenLength));
  control.AvatarMode = (record[kSecondAttribute] & kAvatarBit) != 0;
}

// Puts the current settings into the record.
void PutRecord(uint8_t* record, DropFileKind kind) {
  const DoorControlRecord& control = DoorControl;
  // The field holds 16 bits: a faster line (115200 from DORINFO1.DEF) would
  // come back as a wrong rate, so the record keeps the rate it held.
  if (control.SerialBps <= 0xFFFF) platform::Put16(record + kSpeed, control.SerialBps);
  for (const TextField& field : kCommonTexts) PutRecordText(record, field);
  if (!BasicPlaces(kind)) return;
  for (const TextField& field : kBasicTexts) PutRecordText(record, field);
  record[kAttribute] = static_cast<uint8_t>((record[kAttribute] & ~(kPagePausingBit | kAnsiBit)) |
                                            (control.PagePausing ? kPagePausingBit : 0) |
                                            (control.AnsiMode ? kAnsiBit : 0));
  platform::Put16(record + kSecurity, static_cast<uint16_t>(control.SecurityLevel));
  platform::Put16(record + kCounters, control.TimesOn);
  platform::Put16(record + kCounters + 2, control.Uploads);
  platform::Put16(record + kCounters + 4, control.Downloads);
  platform::Put16(record + kCounters + 6, control.KbUploaded);
  platform::Put16(record + kCounters + 8, control.KbDownloaded);
  platform::Put16(record + kCounters + 10, control.KbDownloadedToday);
  platform::Put16(record + kScreenLength, static_cast<uint16_t>(control.ScreenLength));
  record[kSecondAttribute] = static_cast<uint8_t>((record[kSecondAttribute] & ~kAvatarBit) |
                                                  (control.AvatarMode ? kAvatarBit : 0));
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
    case DropFileKind::kExitInfoBasic:
      return kBasicRecord;
    case DropFileKind::kExitInfoExtras:
      return kExtrasWritten;
    case DropFileKind::kExitInfoExtension:
      return kExtrasLimit;
    case DropFileKind::kExitInfoExtended:
      return kExitInfoRecordSize;
    default:
      return 0;
  }
}

std::string ExitInfoRecordForWriteBack(int minutes_granted) {
  const DropFileState& state = DropFile();
  std::array<uint8_t, kExitInfoRecordSize> record = state.exitinfo;
  PutRecord(record.data(), state.kind);
  if (BasicPlaces(state.kind)) {
    platform::Put16(record.data() + kTimeUsed, static_cast<uint32_t>(platform::Get16(record.data() + kTimeUsed) - minutes_granted));
    platform::Put16(record.data() + kTimeRaised, static_cast<uint32_t>(platform::Get16(record.data() + kTimeRaised) + minutes_granted));
  }
  return std::string(reinterpret_cast<const char*>(record.data()), ExitInfoWrittenSize(state.kind));
}

}  // namespace toolkit
