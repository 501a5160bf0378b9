// The DOOR.SYS reader: the standard form (31 lines, or 52 with every line of
// its tail) and the 5-line short form. Writes DoorControl and the drop-file
// state only.
#include <cctype>
#include <cstring>

#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/drop_files/drop_line_table.hpp"

namespace toolkit {
namespace {

constexpr int kRequiredLines = 31;
constexpr size_t kLine23Capacity = 79;

// True when the file held line n.
bool HasLine(int line) { return line <= DropFile().line_count; }

// True when line 1 names a port the standard way: "COM" in any case, a port
// number of any length and a colon (COM1:, com1:, COM10:). In a file long
// enough to be the standard form, a line 1 of "COM" followed by anything but
// a letter is the standard form's too (some hosts leave the colon out, some
// write no valid number: COM1, COM:, COM-5:). A short form's line 1 is the
// caller's name, which goes on with letters after "Com".
bool IsStandardForm(const TextFile& file) {
  const char* first = file.lines[0].text;
  if (!BeginsWithLetter(first, 'C') || !BeginsWithLetter(first + 1, 'O') || !BeginsWithLetter(first + 2, 'M')) {
    return false;
  }
  const char* after_number = first + 3;
  while (std::isdigit(static_cast<unsigned char>(*after_number))) ++after_number;
  if (after_number != first + 3 && *after_number == ':') return true;
  return !std::isalpha(static_cast<unsigned char>(first[3])) &&
         file.lines.size() >= static_cast<size_t>(kRequiredLines);
}

// Copies the physical lines into the state as DOOR.SYS numbers them: line 23
// cut to 79 characters, and before line 24 every line holding a comma (the
// rest of a list that ran over several lines) left out. Returns the count.
int TakeStandardLines(const TextFile& file) {
  DropFileState& state = DropFile();
  state.usual_end = file.usual_end;
  int line = 0;
  for (size_t physical = 0; physical < file.lines.size() && line < kDropLineLimit; ++physical) {
    const DropLine& read = file.lines[physical];
    if (line == 23 && std::strchr(read.text, ',') != nullptr) continue;
    state.lines[++line] = read;
    if (line == 23 && read.length > kLine23Capacity) {
      state.lines[line].length = kLine23Capacity;
      state.lines[line].text[kLine23Capacity] = '\0';
    }
  }
  state.line_count = line;
  return line;
}

// The standard form; the kind read, or none when it has fewer than 31 lines.
DropFileKind ReadStandardForm(const TextFile& file) {
  if (TakeStandardLines(file) < kRequiredLines) return DropFileKind::kNone;
  ReadByTable(LineTable::kDoorSys);
  return HasLine(52) ? DropFileKind::kDoorSys52 : DropFileKind::kDoorSys31;
}

// The short form of 5 lines; the kind read, or none.
DropFileKind ReadShortForm(const TextFile& file) {
  if (!TakeLines(file, 5)) return DropFileKind::kNone;
  ReadByTable(LineTable::kDoorSysShort);
  return DropFileKind::kDoorSysShort;
}

}  // namespace

DropFileKind ReadDoorSys(const TextFile& file) {
  if (file.lines.empty()) return DropFileKind::kNone;
  return IsStandardForm(file) ? ReadStandardForm(file) : ReadShortForm(file);
}

}  // namespace toolkit
