// Text drop files read line by line, with each line's end remembered, and the
// field rules of the readers. Reads files; writes only the drop-file state.
#include "toolkit/drop_files/drop_file_text.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/dos_names.hpp"

namespace toolkit {
namespace {

constexpr int kCtrlZ = 0x1A;

// Starts an empty line.
DropLine EmptyLine() {
  DropLine line{};
  line.text[0] = '\0';
  line.length = 0;
  line.end = LineEnd::kNone;
  return line;
}

// Ends the line with the byte that ended it and, when the next byte is the
// other of CR and LF, that one too: CR LF and LF CR are one end each.
void TakeLineEnd(FILE* stream, long* bytes_left, int first, DropLine* line) {
  const bool carriage_return = first == '\r';
  const int other = carriage_return ? int{'\n'} : int{'\r'};
  line->end = carriage_return ? LineEnd::kCr : LineEnd::kLf;
  const int next = *bytes_left > 0 ? std::getc(stream) : EOF;
  if (next == other) {
    --*bytes_left;
    line->end = carriage_return ? LineEnd::kCrLf : LineEnd::kLfCr;
  } else if (next != EOF) {
    std::ungetc(next, stream);
  }
}

// Reads one physical line; false at the end of the file with nothing read.
bool ReadPhysicalLine(FILE* stream, long* bytes_left, DropLine* line) {
  *line = EmptyLine();
  bool any = false;
  while (*bytes_left > 0) {
    const int character = std::getc(stream);
    if (character == EOF || character == kCtrlZ) {
      *bytes_left = 0;
      break;
    }
    --*bytes_left;
    any = true;
    if (character == '\n' || character == '\r') {
      TakeLineEnd(stream, bytes_left, character, line);
      return true;
    }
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
  file->lines.clear();
  file->usual_end = LineEnd::kNone;
  long bytes_left = kTextFileByteLimit;
  DropLine line;
  while (static_cast<int>(file->lines.size()) < kPhysicalLineLimit && ReadPhysicalLine(stream, &bytes_left, &line)) {
    if (file->usual_end == LineEnd::kNone) file->usual_end = line.end;
    file->lines.push_back(line);
  }
  std::fclose(stream);
  if (file->usual_end == LineEnd::kNone) file->usual_end = LineEnd::kCrLf;
  return true;
}

bool TakeLines(const TextFile& file, int required) {
  DropFileState& state = DropFile();
  const int count = static_cast<int>(file.lines.size());
  state.line_count = count < kDropLineLimit ? count : kDropLineLimit;
  for (int line = 1; line <= state.line_count; ++line) state.lines[line] = file.lines[line - 1];
  state.usual_end = file.usual_end;
  return count >= required;
}

const char* DropText(int line) {
  const DropFileState& state = DropFile();
  if (line < 1 || line > state.line_count) return "";
  return state.lines[line].text;
}

void TakeText(std::span<char> setting, const char* text, bool name_case) {
  if (setting.empty()) return;
  const size_t capacity = setting.size() - 1;
  size_t length = 0;
  for (; length < capacity && text[length] != '\0'; ++length) {
    char character = text[length];
    if (name_case) {
      const bool capital = length == 0 || StartsNamePart(text[length - 1]);
      character = capital ? platform::RaiseCase(character) : platform::FoldCase(character);
    }
    setting[length] = character;
  }
  setting[length] = '\0';
}

bool BeginsWithLetter(const char* text, char letter) {
  return platform::FoldCase(text[0]) == platform::FoldCase(letter);
}

bool IsBlank(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != '\t') return false;
  }
  return true;
}

void TakeMinutes(int16_t* setting, const char* text) { *setting = ParseMinutes(text); }

int16_t PortFromComNumber(int64_t number) {
  if (ComNumberHeld(number)) DropFile().held_com_number = number;
  return SerialPortOfComNumber(number);
}

int16_t PortFromComText(const char* text) {
  if (std::strlen(text) < 4 || !std::isdigit(static_cast<unsigned char>(text[3]))) return -1;
  return PortFromComNumber(ParseDecimal(text + 3));
}

}  // namespace toolkit
