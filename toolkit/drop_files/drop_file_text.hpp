// Reading a text drop file line by line, and the rules its lines are taken
// by: name case, cut texts, numbers and letter flags. Shared by the readers
// of every text kind and by the write-back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "toolkit/control/field_values.hpp"
#include "toolkit/drop_files/drop_file.hpp"

namespace toolkit {

// Most physical lines read from a text drop file, and most bytes looked at:
// enough for every kind with room for DOOR.SYS lists that run over lines.
constexpr int kPhysicalLineLimit = kDropLineLimit;
constexpr long kTextFileByteLimit = 1L << 20;

// A text file as read: its physical lines with their line ends.
struct TextFile {
  std::vector<DropLine> lines;  // lines[0] is line 1
  LineEnd usual_end;
};

// Reads a text file; CR LF, LF CR, a lone LF and a lone CR end lines,
// Ctrl-Z ends the file. Lines longer than kDropLineCapacity keep their start and lose the
// rest. False when the file cannot be opened.
bool ReadTextFile(const std::string& path, TextFile* file);

// Copies the file's first lines into the drop-file state as its lines 1 to n
// (at most kDropLineLimit); true when the file has at least required lines.
bool TakeLines(const TextFile& file, int required);

// Line n of the drop-file state ("" for a line it does not hold).
const char* DropText(int line);

// Copies text into the setting, cut to what it holds with its terminator;
// with name case, the text is put in lower case and its first letter and
// each one after a blank, tab, comma, hyphen or period in upper case (JOHN
// SMITH-JONES becomes John Smith-Jones).
void TakeText(std::span<char> setting, const char* text, bool name_case);

// True when the text begins with the letter, in either case.
bool BeginsWithLetter(const char* text, char letter);

// True when the text holds nothing but blanks and tabs.
bool IsBlank(const char* text);

// The serial port of a COM number read from the drop file, by the one port
// rule; a number past the setting's range is kept for the write-back.
int16_t PortFromComNumber(int64_t number);

// The serial port of a "COMn" text: n - 1 (COM1 gives 0, COM0 gives -1) by
// the same rule; -1 when no digit follows the three letters.
int16_t PortFromComText(const char* text);

// Sets the minutes left from a decimal text, held within the signed 16-bit
// range (ParseMinutes).
void TakeMinutes(int16_t* setting, const char* text);

// Sets a setting of any width from a decimal text, cut to the setting's width.
template <typename Setting>
void TakeNumber(Setting* setting, const char* text) {
  *setting = static_cast<Setting>(ParseDecimal(text));
}

}  // namespace toolkit
