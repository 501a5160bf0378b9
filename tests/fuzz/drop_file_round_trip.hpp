// The drop-file round trip the drop-file drivers check: a file read at
// start-up, written back at exit and read again gives the same settings and
// the same file kind. The start-up's bookkeeping for the write-back (the
// speed and the minutes at start, the clock) is set as DoorInit sets it, so
// that the door gave no minutes and none passed.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "tests/fuzz/fuzz_toolkit.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/drop_files/drop_file_write.hpp"

namespace fuzz_toolkit {

// A DORINFO1.DEF as a host writes it beside EXITINFO.BBS.
inline constexpr std::string_view kDorinfoBesideExitInfo =
    "The Rusty Fork\r\nJane\r\nDoe\r\nCOM1\r\n115200 BAUD,N,8,1\r\n 0\r\nJOHN\r\nSMITH\r\nLeeds, "
    "UK\r\n1\r\n30\r\n45\r\n";

// The settings as the command line left them: the drop path names the folder.
inline DoorControlRecord SettingsBeforeReading(const std::string& folder) {
  DoorControlRecord settings;
  std::memset(&settings, 0, sizeof settings);
  settings.NodeNumber = 1;
  std::strncpy(settings.DropFilePath, folder.c_str(), sizeof settings.DropFilePath - 1);
  return settings;
}

// Reads the folder's drop file into fresh settings; the kind read.
inline toolkit::DropFileKind ReadFromFolder(const std::string& folder) {
  DoorControl = SettingsBeforeReading(folder);
  if (!toolkit::ReadDropFile()) return toolkit::DropFileKind::kNone;
  toolkit::DropFileState& state = toolkit::DropFile();
  state.speed_as_read = DoorControl.SerialBps;
  state.minutes_left_at_start = DoorControl.TimeLeft;
  state.held_back_minutes = 0;
  state.start_time = platform::Now();
  return state.kind;
}

// Names the offset of the first byte in which two settings records differ, for the report of a fault.
inline void ReportFirstDifference(const DoorControlRecord& first, const DoorControlRecord& second) {
  const auto* a = reinterpret_cast<const uint8_t*>(&first);
  const auto* b = reinterpret_cast<const uint8_t*>(&second);
  for (size_t at = 0; at < sizeof first; ++at) {
    if (a[at] != b[at]) {
      std::fprintf(stderr, "settings differ from byte %zu of DoorControl: %u, then %u\n", at, a[at], b[at]);
      return;
    }
  }
}

// Writes the drop file back (as DoorExit does) and reads it again: the same
// kind, and a file that was read is written back or left alone, never failed.
inline void WriteBackAndReadAgain(const std::string& folder) {
  const toolkit::DropFileKind kind = toolkit::DropFile().kind;
  toolkit::RestoreHeldBackSettings();
  Require(toolkit::WriteBackDropFile() != toolkit::WriteBackResult::kFailed, "a file read is written back");
  Require(ReadFromFolder(folder) == kind, "the file written back is read as the same kind");
}

// The settings as a reading means them: nothing past a text's end (a text
// written over a longer one leaves bytes there that no one reads), and no
// serial port in a local session (written back as none).
inline DoorControlRecord Meaning(DoorControlRecord settings) {
  auto* bytes = reinterpret_cast<char*>(&settings);
  for (const auto& [offset, size] : kTextFields) {
    const size_t length = strnlen(bytes + offset, size);
    std::memset(bytes + offset + length, 0, size - length);
  }
  if (settings.SerialBps == 0) settings.SerialPort = -1;
  return settings;
}

// Requires two readings to have given the same settings.
inline void RequireSameSettings(const DoorControlRecord& first, const DoorControlRecord& second) {
  const DoorControlRecord first_meant = Meaning(first);
  const DoorControlRecord second_meant = Meaning(second);
  ReportFirstDifference(first_meant, second_meant);
  Require(std::memcmp(&first_meant, &second_meant, sizeof first) == 0, "the file written back gives the same settings");
}

// Writes the file under its name into an empty scratch folder (an EXITINFO.BBS
// with its DORINFO1.DEF), reads it, writes it back and reads it again, twice:
// the settings of each reading the same (but for a tail the form leaves out),
// and a file once written back comes back unchanged.
inline void CheckRoundTrip(const char* name, std::string_view bytes) {
  StartToolkit(nullptr);
  platform::SetClockForTest(1735000000);
  const std::string folder = EmptyScratchFolder();
  WriteFile(folder + "/" + name, bytes);
  if (std::strcmp(name, "EXITINFO.BBS") == 0) WriteFile(folder + "/DORINFO1.DEF", kDorinfoBesideExitInfo);
  if (ReadFromFolder(folder) != toolkit::DropFileKind::kNone) {
    RequireTextsTerminated(DoorControl);
    const DoorControlRecord first = DoorControl;
    WriteBackAndReadAgain(folder);
    const DoorControlRecord second = DoorControl;
    RequireSameSettings(first, second);
    WriteBackAndReadAgain(folder);
    RequireSameSettings(second, DoorControl);
  }
  toolkit::ResetDropFile();
  platform::SetClockForTest(0);
}

}  // namespace fuzz_toolkit
