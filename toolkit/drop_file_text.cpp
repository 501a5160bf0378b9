// Text drop files read line by line, with each line's end remembered, and the
// field rules of the readers. Reads files; writes only the drop-file state.
#include "toolkit/drop_file_text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace toolkit {
namespace {

// The DOS end-of-file mark, which ends the text even when more bytes follow it.
constexpr int kCtrlZ = 0x1A;

// Starts an empty line.
DropLine EmptyLine() {
  DropLine line{};
  line.text[0] = '\0';
  line.length = 0;
  line.end[0] = '\0';
  return line;
}

// Reads one physical line; false at the end of the file with nothing read.
bool ReadPhysicalLine(FILE* stream, long* bytes_left, DropLine* line) {
  *line = EmptyLine();
  // Tells an empty line from the end of the file: a lone "\n" returns true with length 0, while a
  // call that meets the end at once returns false.
  bool any = false;
  while (*bytes_left > 0) {
    const int character = std::getc(stream);
    if (character == EOF || character == kCtrlZ) {
      *bytes_left = 0;
      break;
    }
    --*bytes_left;
    any = true;
    if (character == '\n') {
      std::strcpy(line->end, "\n");
      return true;
    }
    if (character == '\r') {
      const int next = std::getc(stream);
      if (next == '\n') {
        --*bytes_left;
        std::strcpy(line->end, "\r\n");
      } else {
        // The byte after a lone CR belongs to the next line, so it goes back uncounted.
        if (next != EOF) std::ungetc(next, stream);
        std::strcpy(line->end, "\r");
      }
      return true;
    }
    // Characters past the capacity are dropped but still consumed, so the next call starts at the
    // next line and not in the middle of this one.
    if (line->length < kDropLineCapacity) {
      line->text[line->length++] = static_cast<char>(character);
      line->text[line->length] = '\0';
    }
  }
  return any;
}

// True for the characters after which name case starts a capital.
bool StartsNamePart(char character) {
  return character == ' ' || character == '\t' || character == ',' || character == '-' || character == '.';
}

}  // namespace

bool ReadTextFile(const std::string& path, TextFile* file) {
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return false;
  // Cleared only once the file is open, so a failed open leaves the caller's earlier contents
  // alone.
  file->lines.clear();
  std::strcpy(file->usual_end, "");
  long bytes_left = kTextFileByteLimit;
  DropLine line;
  while (static_cast<int>(file->lines.size()) < kPhysicalLineLimit &&
         ReadPhysicalLine(stream, &bytes_left, &line)) {
    // The first line that has an end sets the usual one; a last line without an end leaves it
    // empty.
    if (file->usual_end[0] == '\0') std::strcpy(file->usual_end, line.end);
    file->lines.push_back(line);
  }
  std::fclose(stream);
  if (file->usual_end[0] == '\0') std::strcpy(file->usual_end, "\r\n");
  return true;
}

bool TakeLines(const TextFile& file, int required) {
  DropFileState& state = DropFile();
  const int count = static_cast<int>(file.lines.size());
  state.line_count = count < kDropLineLimit ? count : kDropLineLimit;
  for (int line = 1; line <= state.line_count; ++line) state.lines[line] = file.lines[line - 1];
  std::strcpy(state.usual_end, file.usual_end);
  // Compares the uncut count, and the state is already overwritten when this returns false.
  return count >= required;
}

const char* DropText(int line) {
  const DropFileState& state = DropFile();
  if (line < 1 || line > state.line_count) return "";
  return state.lines[line].text;
}

// The capacity excludes the terminator, so setting needs capacity + 1 bytes. With name_case, "JOHN
// SMITH-JONES" becomes "John Smith-Jones".
void TakeText(char* setting, size_t capacity, const char* text, bool name_case) {
  size_t length = 0;
  for (; length < capacity && text[length] != '\0'; ++length) {
    char character = text[length];
    if (name_case) {
      const bool capital = length == 0 || StartsNamePart(text[length - 1]);
      const unsigned char byte = static_cast<unsigned char>(character);
      character = static_cast<char>(capital ? std::toupper(byte) : std::tolower(byte));
    }
    setting[length] = character;
  }
  setting[length] = '\0';
}

bool BeginsWithLetter(const char* text, char letter) {
  return std::toupper(static_cast<unsigned char>(text[0])) == std::toupper(static_cast<unsigned char>(letter));
}

bool IsBlank(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != '\t') return false;
  }
  return true;
}

// Clamps before narrowing, so 40000 is stored as 32767 and does not wrap negative.
void TakeMinutes(int16_t* setting, const char* text) {
  *setting = static_cast<int16_t>(std::clamp<int64_t>(ParseDecimal(text), INT16_MIN, INT16_MAX));
}

int16_t PortFromComText(const char* text) {
  if (std::strlen(text) < 4 || !std::isdigit(static_cast<unsigned char>(text[3]))) return -1;
  // Ports count from zero: "COM1" gives 0.
  return static_cast<int16_t>(ParseDecimal(text + 3) - 1);
}

}  // namespace toolkit
