// A text drop-file format as one table of lines: each interpreted line's
// number, how it is read into its setting and how it is written back from
// it. The readers and the write-back both walk the same table, so a line
// number, a capacity or a word pair is stated once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "toolkit/control/door_control.hpp"
#include "toolkit/drop_files/drop_file_text.hpp"

namespace toolkit {

// Takes line text into its setting.
using ReadLineRule = void (*)(const char* text);
// The line's text as written back from its setting.
using WriteLineRule = std::string (*)();

// One interpreted line. A null read rule leaves the line unread (its text is
// still replaced at exit); a null write rule keeps it as read.
struct LineRule {
  int line;
  ReadLineRule read;
  WriteLineRule write;
};

// The formats whose lines the tables describe.
enum class LineTable : uint8_t {
  kDorinfo,
  kChainTxt,
  kSfDoorsDat,
  kDoorSys,
  kDoorSysShort,
  kCallInfoBbs,
  kTriBbsSys,
  kDoor32Sys,
};

// The table of a format, in line order (later lines may use earlier ones).
std::span<const LineRule> LineRules(LineTable table);

// Applies the read rule of every line of the table that the file held.
void ReadByTable(LineTable table);

// The written text of an interpreted line; false for a line kept as read.
bool WrittenLine(LineTable table, int line, std::string* text);

// How a text is taken: as it stands, or in name case.
enum class TextCase : bool { kKept, kName };

// The number of characters a text setting holds, its terminator left out.
template <typename Record, size_t Size>
constexpr size_t FieldCapacity(char (Record::*)[Size]) {
  return Size - 1;
}

// Sets a text setting of DoorControl, cut to Capacity, which the setting must hold.
template <auto Member, size_t Capacity = FieldCapacity(Member), TextCase Case = TextCase::kKept>
void SetText(const char* text) {
  static_assert(Capacity <= FieldCapacity(Member), "the setting is smaller than the line's capacity");
  TakeText(std::span<char>(DoorControl.*Member).first(Capacity + 1), text, Case == TextCase::kName);
}

// Sets a number setting of DoorControl from a decimal text, cut to its width.
template <auto Member>
void SetNumber(const char* text) {
  TakeNumber(&(DoorControl.*Member), text);
}

// A setting of DoorControl written back in decimal.
template <auto Member>
std::string WriteDecimal() {
  return std::to_string(static_cast<long long>(DoorControl.*Member));
}

// A text setting of DoorControl written back as it stands.
template <auto Member>
std::string WriteText() {
  return DoorControl.*Member;
}

// A text line: read cut to Capacity in the case given, written as it stands.
template <auto Member, size_t Capacity, TextCase Case>
constexpr LineRule TextLine(int line) {
  return {line, &SetText<Member, Capacity, Case>, &WriteText<Member>};
}

// A decimal number line.
template <auto Member>
constexpr LineRule NumberLine(int line) {
  return {line, &SetNumber<Member>, &WriteDecimal<Member>};
}

// How a flag line reads and writes: the letter it begins with when on (in
// either case), and the words written for on and off.
enum class FlagWords : uint8_t { kTrueFalse, kYesNo, kOneZero };

// True when a flag line in these words says on.
bool FlagOn(FlagWords words, const char* text);
// A flag in these words.
std::string FlagText(FlagWords words, bool flag);

// Sets a flag setting of DoorControl from a line in these words.
template <auto Member, FlagWords Words>
void SetFlag(const char* text) {
  DoorControl.*Member = FlagOn(Words, text);
}

// A flag setting of DoorControl written in these words.
template <auto Member, FlagWords Words>
std::string WriteFlag() {
  return FlagText(Words, DoorControl.*Member);
}

// A flag line in these words.
template <auto Member, FlagWords Words>
constexpr LineRule FlagLine(int line) {
  return {line, &SetFlag<Member, Words>, &WriteFlag<Member, Words>};
}

}  // namespace toolkit
