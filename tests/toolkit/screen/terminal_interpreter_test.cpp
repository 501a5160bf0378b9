// The ANSI and AVATAR interpreter on a screen model: plain bytes, SGR,
// cursor and erase sequences, the AVATAR commands in their exact byte forms,
// split feeds, attribute counting and hostile input. Every case also checks
// that the status line (rows 24-25) was left alone.
#include "toolkit/screen/terminal_interpreter.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace toolkit {
namespace {

// A std::string, so that ESC + "[5;10H" joins the two, and a following hex digit, as in ESC + "c",
// is not drawn into the escape "\x1b".
const std::string ESC = "\x1b";

// Builds a byte string from numbers, for AVATAR commands and other binary input.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  // Appended byte by byte, so a 0 is kept as data and values from 128 to 255 keep their bit
  // pattern.
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

std::string Repeat(const std::string& unit, int times) {
  std::string text;
  for (int count = 0; count < times; ++count) text += unit;
  return text;
}

// A screen with a marked status line and an interpreter feeding it.
struct Terminal {
  ScreenModel screen;
  // Declared after the screen it works on: members are initialised in the order of their
  // declaration.
  TerminalInterpreter interpreter{screen};

  Terminal() {
    // The marks go straight into the model, not through the interpreter, so a later difference in
    // rows 24 and 25 comes from the bytes fed.
    for (int row = kTextWindowRows + 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) screen.SetCell(row, column, Cell{'#', 0x70});
    }
  }
  // A copy could leave its interpreter bound to the screen of the terminal it was copied from.
  Terminal(const Terminal&) = delete;

  void Feed(const std::string& bytes) {
    // The length goes along with the bytes, so NULs reach the interpreter too.
    interpreter.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
};

// Whatever was fed: the cursor in the text window, 25 rows of 80 cells, the status line untouched.
void ExpectModelIntact(const Terminal& terminal, const std::string& name) {
  const ScreenModel& screen = terminal.screen;
  EXPECT_GE(screen.CursorRow(), 1) << name;
  EXPECT_LE(screen.CursorRow(), kTextWindowRows) << name;
  EXPECT_GE(screen.CursorColumn(), 1) << name;
  EXPECT_LE(screen.CursorColumn(), kScreenColumns) << name;
  // 25 rows of 80 characters, each with a line feed: 2025 bytes.
  EXPECT_EQ(screen.TextDump().size(), static_cast<size_t>(kScreenRows * (kScreenColumns + 1))) << name;
  EXPECT_EQ(screen.TextDump(24, 25), Repeat(std::string(kScreenColumns, '#') + "\n", 2)) << name;
  // The attribute dump writes two hex digits for each cell, so an untouched row is "70" 80 times.
  EXPECT_EQ(screen.AttributeDump(24, 25), Repeat(Repeat("70", kScreenColumns) + "\n", 2)) << name;
}

// Text expected at a place, and, unless -1, the attribute of each of its cells.
struct Text {
  int row;
  int column;
  std::string text;
  int attribute = -1;
};

// The row, column and attribute are those after the whole input. A row just filled to its edge
// leaves the cursor on column 80, not 81.
struct Case {
  const char* name;
  std::string input;
  int row;
  int column;
  int attribute;
  std::vector<Text> texts;
};

// Runs table rows: feeds each input whole, then checks cursor, attribute and texts.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Each case starts on a fresh screen with the cursor at 1,1 and attribute 7, so the cases do
    // not depend on their order.
    Terminal terminal;
    terminal.Feed(c.input);
    const ScreenModel& screen = terminal.screen;
    EXPECT_EQ(screen.CursorRow(), c.row) << c.name;
    EXPECT_EQ(screen.CursorColumn(), c.column) << c.name;
    EXPECT_EQ(screen.Attribute(), c.attribute) << c.name;
    for (const Text& text : c.texts) {
      // Columns count from 1 and the string from 0. The blanks that end many expected texts check
      // that nothing was written beyond them.
      EXPECT_EQ(screen.RowText(text.row).substr(static_cast<size_t>(text.column - 1), text.text.size()), text.text)
          << c.name << " at " << text.row << "," << text.column;
      if (text.attribute < 0) continue;
      for (size_t offset = 0; offset < text.text.size(); ++offset) {
        EXPECT_EQ(screen.At(text.row, text.column + static_cast<int>(offset)).attribute, text.attribute)
            << c.name << " at " << text.row << "," << text.column + static_cast<int>(offset);
      }
    }
    ExpectModelIntact(terminal, c.name);
  }
}

TEST(TerminalInterpreter, PlainBytesAndControlCodes) {
  // Filling column 80 only marks a wrap as pending; the 81st character carries it out and leaves
  // the cursor at 2,2. A line feed keeps the column: after "low" on row 23 the screen scrolls,
  // "low" stands on row 22 and the cursor at 23,4. A tab after "a" goes to column 9, so "b" leaves
  // the cursor on 10. The 25 glyph bytes leave out 22, 25 and 27, which begin commands, and the
  // codes that act, such as 7 to 10.
  RunCases({
      {"plain text", "hello", 1, 6, 7, {{1, 1, "hello ", 7}}},
      {"CR LF", "ab\r\ncd", 2, 3, 7, {{1, 1, "ab "}, {2, 1, "cd "}}},
      {"LF keeps the column", "ab\ncd", 2, 5, 7, {{2, 1, "  cd "}}},
      {"backspace moves back without erasing", "abc\b\bX", 1, 3, 7, {{1, 1, "aXc "}}},
      {"\\b \\b erases", "abc\b \b", 1, 3, 7, {{1, 1, "ab  "}}},
      {"tab", "a\tb", 1, 10, 7, {{1, 1, "a       b "}}},
      {"BEL and NUL write nothing", "a\x07" + std::string(1, '\0') + "b", 1, 3, 7, {{1, 1, "ab "}}},
      {"code page 437 glyphs of control values are characters",
       Bytes({1, 2, 3, 4, 5, 6, 11, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 26, 28, 29, 30, 31, 127, 128, 255}),
       1,
       26,
       7,
       {{1, 1,
         Bytes({1, 2, 3, 4, 5, 6, 11, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 26, 28, 29, 30, 31, 127, 128, 255})}}},
      {"80 characters leave the cursor on column 80", std::string(80, 'w'), 1, 80, 7, {{2, 1, " "}}},
      {"the 81st character wraps", std::string(81, 'w'), 2, 2, 7, {{1, 1, std::string(80, 'w')}, {2, 1, "w "}}},
      {"a line feed on row 23 scrolls",
       "top" + ESC + "[23;1Hlow\n",
       23,
       4,
       7,
       {{1, 1, "   "}, {22, 1, "low"}, {23, 1, "   "}}},
      {"form feed clears in grey, homes and sets grey",
       ESC + "[1;31;44mabc\r\ntwo\x0c" + "d",
       1,
       2,
       7,
       {{1, 1, "d" + std::string(79, ' '), 7}, {2, 1, std::string(80, ' '), 7}, {23, 1, std::string(80, ' '), 7}}},
  });
}

TEST(TerminalInterpreter, SelectGraphicRendition) {
  // Bright is 0x08, flashing 0x80, and the background the high digit: 1;5;33;44 gives 6 + 0x08 +
  // 0x10 + 0x80 = 0x9E. Codes 22 and 25 each take off their own bit, so 0x8B becomes 0x83 and then
  // 0x03. Code 39 sets the foreground to 7 but keeps bright, turning 0x2C into 0x2F. A missing
  // parameter counts as 0 and resets, so "[;1m" after a blue background ends as 0x0F.
  RunCases({
      {"bright red", ESC + "[1;31mA", 1, 2, 0x0C, {{1, 1, "A", 0x0C}}},
      {"blink, bright, brown on blue", ESC + "[1;5;33;44mA", 1, 2, 0x9E, {{1, 1, "A", 0x9E}}},
      {"0 resets to grey on black", ESC + "[1;44m" + ESC + "[0mA", 1, 2, 7, {{1, 1, "A", 7}}},
      {"no parameter resets", ESC + "[1;5;44m" + ESC + "[mA", 1, 2, 7, {{1, 1, "A", 7}}},
      {"a missing parameter is 0", ESC + "[44m" + ESC + "[;1mA", 1, 2, 0x0F, {{1, 1, "A", 0x0F}}},
      {"22 takes bright off, 25 blink",
       ESC + "[1;5;36m" + ESC + "[22mA" + ESC + "[25mB",
       1,
       3,
       0x03,
       {{1, 1, "A", 0x83}, {1, 2, "B", 0x03}}},
      {"39 and 49 give the default colours",
       ESC + "[1;31;42m" + ESC + "[39mA" + ESC + "[49mB",
       1,
       3,
       0x0F,
       {{1, 1, "A", 0x2F}, {1, 2, "B", 0x0F}}},
      {"reverse and unknown parameters change nothing",
       ESC + "[1;34m" + ESC + "[7;4;38;99mA",
       1,
       2,
       0x09,
       {{1, 1, "A", 0x09}}},
      {"the last of two foregrounds wins", ESC + "[31;32mA", 1, 2, 0x02, {{1, 1, "A", 0x02}}},
  });
}

TEST(TerminalInterpreter, ColoursMapFromAnsiToPcNumbers) {
  // ANSI 30-37 are black, red, green, brown, blue, magenta, cyan, grey.
  const int pc_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int ansi = 0; ansi < 8; ++ansi) {
    Terminal foreground;
    foreground.Feed(ESC + "[" + std::to_string(30 + ansi) + "m");
    EXPECT_EQ(foreground.screen.Attribute(), pc_colour[ansi]) << 30 + ansi;
    Terminal background;
    background.Feed(ESC + "[" + std::to_string(40 + ansi) + "m");
    // The grey foreground of a fresh screen remains under the new background: code 41 gives 0x47.
    EXPECT_EQ(background.screen.Attribute(), 0x07 | pc_colour[ansi] << 4) << 40 + ansi;
  }
}

TEST(TerminalInterpreter, CursorSequencesClampToTheTextWindow) {
  const std::string at_10_10 = ESC + "[10;10H";
  // A missing or zero parameter counts as 1, for positions as well as for distances. Positions and
  // moves beyond the text window stop at its edge and do not scroll: 30;90 becomes 23,80, and 50
  // down from row 10 stops at 23, short of the status line.
  RunCases({
      {"CUP", ESC + "[5;10H", 5, 10, 7, {}},
      {"CUP writes there", ESC + "[3;4HX", 3, 5, 7, {{3, 4, "X"}}},
      {"CUP without parameters homes", ESC + "[5;5H" + ESC + "[H", 1, 1, 7, {}},
      {"CUP missing row", ESC + "[;5H", 1, 5, 7, {}},
      {"CUP missing column", ESC + "[7H", 7, 1, 7, {}},
      {"CUP 0;0 is 1;1", ESC + "[3;3H" + ESC + "[0;0H", 1, 1, 7, {}},
      {"f is CUP", ESC + "[5;10f", 5, 10, 7, {}},
      {"CUP beyond the text window", ESC + "[30;90H", 23, 80, 7, {}},
      {"CUU", at_10_10 + ESC + "[3A", 7, 10, 7, {}},
      {"CUU missing is 1", at_10_10 + ESC + "[A", 9, 10, 7, {}},
      {"CUU 0 is 1", at_10_10 + ESC + "[0A", 9, 10, 7, {}},
      {"CUU past the top", at_10_10 + ESC + "[50A", 1, 10, 7, {}},
      {"CUD", at_10_10 + ESC + "[4B", 14, 10, 7, {}},
      {"CUD stops at row 23", at_10_10 + ESC + "[50B", 23, 10, 7, {}},
      {"CUF", at_10_10 + ESC + "[5C", 10, 15, 7, {}},
      {"CUF past the right", at_10_10 + ESC + "[100C", 10, 80, 7, {}},
      {"CUB", at_10_10 + ESC + "[5D", 10, 5, 7, {}},
      {"CUB past the left", at_10_10 + ESC + "[100D", 10, 1, 7, {}},
      {"save and restore", ESC + "[5;6H" + ESC + "[s" + ESC + "[20;30H" + ESC + "[u", 5, 6, 7, {}},
  });
}

TEST(TerminalInterpreter, EraseInDisplayAndInLine) {
  // Three rows with the cursor in the middle one, on the third B, so that text before, on and
  // after the cursor can be told apart.
  const std::string rows = "AAAA\r\nBBBB\r\nCCCC" + ESC + "[2;3H";
  // The cell under the cursor is erased in both directions: to the end leaves "BB", from the start
  // leaves the fourth B alone. Only ED 2 moves the cursor, and its blanks take the colour in use,
  // here 0x17.
  RunCases({
      {"ED to the end", rows + ESC + "[J", 2, 3, 7, {{1, 1, "AAAA"}, {2, 1, "BB  "}, {3, 1, "    "}}},
      {"ED 0 to the end", rows + ESC + "[0J", 2, 3, 7, {{1, 1, "AAAA"}, {2, 1, "BB  "}, {3, 1, "    "}}},
      {"ED 1 from the start", rows + ESC + "[1J", 2, 3, 7, {{1, 1, "    "}, {2, 1, "   B"}, {3, 1, "CCCC"}}},
      {"ED 2 clears in the current colour and homes",
       rows + ESC + "[44m" + ESC + "[2J",
       1,
       1,
       0x17,
       {{1, 1, std::string(80, ' '), 0x17}, {23, 1, std::string(80, ' '), 0x17}}},
      {"ED 3 does nothing", rows + ESC + "[3J", 2, 3, 7, {{1, 1, "AAAA"}, {2, 1, "BBBB"}, {3, 1, "CCCC"}}},
      {"EL to the end", rows + ESC + "[K", 2, 3, 7, {{1, 1, "AAAA"}, {2, 1, "BB  "}, {3, 1, "CCCC"}}},
      {"EL 1 from the start", rows + ESC + "[1K", 2, 3, 7, {{1, 1, "AAAA"}, {2, 1, "   B"}, {3, 1, "CCCC"}}},
      {"EL 2 the whole row", rows + ESC + "[2K", 2, 3, 7, {{1, 1, "AAAA"}, {2, 1, "    "}, {3, 1, "CCCC"}}},
  });
}

TEST(TerminalInterpreter, SequencesThatAreNotOursAreDroppedWithoutHarm) {
  // Each case ends in text or holds some, which shows that a dropped sequence neither leaks its
  // bytes onto the screen nor swallows what follows. ESC 7 goes as a pair, but before 0xC4 the ESC
  // alone is dropped, because that byte is a character. Inside ESC [, a carriage return ends the
  // sequence and still acts: X overwrites the "a" of "ab". An ESC there starts over, so the 1 of
  // the first sequence never makes the green bright.
  RunCases({
      {"other final bytes", ESC + "[6n" + ESC + "[1;2r" + ESC + "[4hX", 1, 2, 7, {{1, 1, "X "}}},
      {"private markers", ESC + "[?25l" + ESC + "[=7h" + ESC + "[?7h" + ESC + "[>cX", 1, 2, 7, {{1, 1, "X "}}},
      {"a private marker keeps its parameters from acting", ESC + "[?5;10HX", 1, 2, 7, {{1, 1, "X "}}},
      {"intermediate bytes", ESC + "[1 qX", 1, 2, 7, {{1, 1, "X "}}},
      {"sub-parameters", ESC + "[38:5:1mX", 1, 2, 7, {{1, 1, "X", 7}}},
      {"ESC with another byte is dropped whole", ESC + "7ab" + ESC + "M" + ESC + "c", 1, 3, 7, {{1, 1, "ab "}}},
      {"ESC before a code page 437 byte drops only the ESC", ESC + "\xC4", 1, 2, 7, {{1, 1, "\xC4 "}}},
      {"ESC ESC [ still starts a sequence", ESC + ESC + "[1mA", 1, 2, 0x0F, {{1, 1, "A", 0x0F}}},
      {"a control code inside ESC [ ends it and acts", "ab" + ESC + "[1\rX", 1, 2, 7, {{1, 1, "Xb", 7}}},
      {"ESC inside ESC [ starts over", ESC + "[1;3" + ESC + "[32mA", 1, 2, 0x02, {{1, 1, "A", 0x02}}},
      {"a code page 437 byte inside ESC [ ends it and is written", ESC + "[1\xB3", 1, 2, 7, {{1, 1, "\xB3", 7}}},
  });
}

TEST(TerminalInterpreter, AvatarCommandsInTheirByteForms) {
  // Placed with the AVATAR command itself, so the moves below run without any ANSI sequence.
  const std::string at_10_10 = Bytes({22, 8, 10, 10});
  // Argument bytes are taken by count, whatever their value: in 22 1 22 the second 22 is the
  // attribute 0x16, and 25 10 3 writes three glyphs instead of line feeds. A fill starts at the
  // cursor, leaves it there and makes its attribute current: from 3,5 the command 22 12 0x1B 3 4
  // blanks rows 3 to 5, columns 5 to 8. 22 25 takes a length, that many bytes and a count, so 3 a
  // b c 2 writes six characters. Insert mode is ignored, and the two commands 22 10 and 22 11
  // still consume their five bytes.
  RunCases({
      {"22 1 sets the attribute", Bytes({22, 1, 0x1F}) + "A", 1, 2, 0x1F, {{1, 1, "A", 0x1F}}},
      {"22 1 keeps the flashing bit", Bytes({22, 1, 0x9F}) + "A", 1, 2, 0x9F, {{1, 1, "A", 0x9F}}},
      {"22 1 takes 22 as its argument", Bytes({22, 1, 22}) + "A", 1, 2, 0x16, {{1, 1, "A", 0x16}}},
      {"22 2 turns flashing on", ESC + "[34m" + Bytes({22, 2}) + "A", 1, 2, 0x81, {{1, 1, "A", 0x81}}},
      {"22 3 up", at_10_10 + Bytes({22, 3}), 9, 10, 7, {}},
      {"22 4 down", at_10_10 + Bytes({22, 4}), 11, 10, 7, {}},
      {"22 5 left", at_10_10 + Bytes({22, 5}), 10, 9, 7, {}},
      {"22 6 right", at_10_10 + Bytes({22, 6}), 10, 11, 7, {}},
      {"22 3 and 22 5 stop at the top left", Bytes({22, 8, 1, 1, 22, 3, 22, 5}), 1, 1, 7, {}},
      {"22 4 and 22 6 stop at row 23, column 80", Bytes({22, 8, 23, 80, 22, 4, 22, 6}), 23, 80, 7, {}},
      {"22 7 clears to the end of the line", "ABCDEF" + Bytes({22, 8, 1, 3, 22, 7}), 1, 3, 7, {{1, 1, "AB    "}}},
      {"22 8 row column", Bytes({22, 8, 5, 10}) + "X", 5, 11, 7, {{5, 10, "X"}}},
      {"22 8 255 255 clamps", Bytes({22, 8, 255, 255}), 23, 80, 7, {}},
      {"22 8 0 0 clamps", Bytes({22, 8, 0, 0}), 1, 1, 7, {}},
      {"22 8 to the status line stops at row 23", Bytes({22, 8, 24, 1}), 23, 1, 7, {}},
      {"22 9 insert mode is ignored", Bytes({22, 9}) + "ab", 1, 3, 7, {{1, 1, "ab "}}},
      {"22 10 takes its five bytes", Bytes({22, 10}) + "xyzwvab", 1, 3, 7, {{1, 1, "ab "}}},
      {"22 11 takes its five bytes", Bytes({22, 11}) + "xyzwvab", 1, 3, 7, {{1, 1, "ab "}}},
      {"22 12 attr rows columns blanks the area in attr and keeps the cursor",
       "xxxxxxxxxx\r\nxxxxxxxxxx\r\nxxxxxxxxxx\r\nxxxxxxxxxx\r\nxxxxxxxxxx\r\nxxxxxxxxxx" + Bytes({22, 8, 3, 5}) +
           Bytes({22, 12, 0x1B, 3, 4}),
       3,
       5,
       0x1B,
       {{2, 1, "xxxxxxxxxx", 7},
        {3, 1, "xxxx", 7},
        {3, 5, "    ", 0x1B},
        {3, 9, "xx", 7},
        {5, 5, "    ", 0x1B},
        {6, 1, "xxxxxxxxxx", 7}}},
      {"22 13 attr char rows columns fills with the character",
       Bytes({22, 8, 2, 2, 22, 13, 0x2E, '*', 2, 3}),
       2,
       2,
       0x2E,
       {{1, 2, "   ", 7}, {2, 1, " ", 7}, {2, 2, "***", 0x2E}, {3, 2, "***", 0x2E}, {2, 5, " ", 7}}},
      {"22 25 repeats a pattern", Bytes({22, 25, 3, 'a', 'b', 'c', 2}), 1, 7, 7, {{1, 1, "abcabc "}}},
      {"22 25 with an empty pattern", Bytes({22, 25, 0, 5}) + "Z", 1, 2, 7, {{1, 1, "Z "}}},
      {"25 char count", Bytes({25, 'x', 5}), 1, 6, 7, {{1, 1, "xxxxx "}}},
      {"25 with count 0", Bytes({25, 'x', 0}) + "y", 1, 2, 7, {{1, 1, "y "}}},
      {"25 repeats a box edge",
       Bytes({22, 8, 3, 1, 218, 25, 196, 3, 191}),
       3,
       6,
       7,
       {{3, 1, Bytes({218, 196, 196, 196, 191, ' '})}}},
      {"25 writes control values as characters", Bytes({25, 10, 3}), 1, 4, 7, {{1, 1, Bytes({10, 10, 10, ' '})}}},
      {"25 writes ESC as a character and the rest is text",
       Bytes({25, 27, 2}) + "[1m",
       1,
       6,
       7,
       {{1, 1, Bytes({27, 27}) + "[1m", 7}}},
      {"an unknown 22 command drops itself",
       Bytes({22, 99}) + "A" + Bytes({22, 0}) + "B" + Bytes({22, 14}) + "C",
       1,
       4,
       7,
       {{1, 1, "ABC "}}},
  });
}

TEST(TerminalInterpreter, CountsEveryCommandThatSetsTheAttribute) {
  struct CountCase {
    const char* name;
    std::string input;
    uint32_t changes;
  };
  // Commands are counted, not differences or parameters: "[1;31m" is 1, while two resets to the
  // colour already in use are 2. A form feed counts because it sets grey; ED 2 clears in the
  // present colour and does not. The 21 parameters are too many, so that sequence is dropped
  // uncounted. The screen file's 4 are the form feed, two SGR sequences and one 22 1.
  const CountCase cases[] = {
      {"SGR", ESC + "[1;31m", 1},
      {"SGR without parameters", ESC + "[m", 1},
      {"SGR to the same colour", ESC + "[0m" + ESC + "[0m", 2},
      {"form feed", "\x0c", 1},
      {"22 1", Bytes({22, 1, 7}), 1},
      {"22 2", Bytes({22, 2}), 1},
      {"22 12", Bytes({22, 12, 0x1F, 2, 2}), 1},
      {"22 13", Bytes({22, 13, 0x1F, '*', 2, 2}), 1},
      {"text, moves and erases", "abc" + ESC + "[5;5H" + ESC + "[2J" + ESC + "[K" + Bytes({22, 8, 1, 1, 22, 7}), 0},
      {"repeats", Bytes({25, 'x', 3, 22, 25, 1, 'y', 2}), 0},
      {"private and dropped sequences", ESC + "[?25l" + ESC + "[" + Repeat("1;", 20) + "31m", 0},
      {"a screen file's codes", "\x0c" + ESC + "[1;33;44mTitle" + ESC + "[0m\r\n" + Bytes({22, 1, 0x1E}), 4},
  };
  for (const CountCase& c : cases) {
    Terminal terminal;
    terminal.Feed(c.input);
    EXPECT_EQ(terminal.interpreter.AttributeChanges(), c.changes) << c.name;
  }
}

// Everything a test can see of a terminal, for comparing two of them.
std::string Snapshot(const Terminal& terminal) {
  const ScreenModel& screen = terminal.screen;
  return screen.TextDump() + screen.AttributeDump() + std::to_string(screen.CursorRow()) + "," +
         std::to_string(screen.CursorColumn()) + " attribute " + std::to_string(screen.Attribute()) + " changes " +
         std::to_string(terminal.interpreter.AttributeChanges()) + (screen.WrapPending() ? " wrap" : "");
}

TEST(TerminalInterpreter, ASequenceSplitAtAnyPointGivesTheSameScreen) {
  // The inputs put a split inside parameters, between a command and its arguments, within a
  // repeated pattern and around a wrap. In the first long one, 6 of the 170 letters fit on row 1
  // and the last 4 stand on row 4, where the bright green x's follow from column 5.
  const std::string inputs[] = {
      ESC + "[1;33;44mHello" + ESC + "[0m",
      ESC + "[12;34H" + ESC + "[;5H" + ESC + "[3A*",
      ESC + "[?25l" + ESC + "[2J" + ESC + "[K",
      Bytes({22, 8, 5, 10, 22, 1, 0x9F}) + "X",
      Bytes({22, 8, 3, 3, 22, 12, 0x1B, 4, 6, 22, 13, 0x2E, '+', 2, 2}),
      Bytes({22, 25, 3, 'a', 'b', 'c', 4, 25, 196, 20, 22, 10, 1, 2, 3, 4, 5}),
      "text\x0c" + ESC + "[31mmore\r\n\tend" + ESC + "7" + ESC + "[1\r!",
      // Runs of text across the right edge, the pending wrap, and the scroll at row 23.
      ESC + "[1;75H" + Repeat("abcdefghij", 17) + ESC + "[1;32m" + Repeat("x", 6),
      ESC + "[23;70H" + Repeat("0123456789", 3) + "\b" + Repeat("yz", 45) + "\r\n",
  };
  for (const std::string& input : inputs) {
    Terminal whole;
    whole.Feed(input);
    const std::string expected = Snapshot(whole);
    for (size_t split = 1; split < input.size(); ++split) {
      Terminal halves;
      halves.Feed(input.substr(0, split));
      // The second half means the same only if the interpreter kept its state from the first, down
      // to the parameter digits already read.
      halves.Feed(input.substr(split));
      EXPECT_EQ(Snapshot(halves), expected) << "split at " << split << " of " << testing::PrintToString(input);
    }
    Terminal bytewise;
    for (char byte : input) bytewise.Feed(std::string(1, byte));
    // The hardest division: no feed holds more than one byte of any sequence.
    EXPECT_EQ(Snapshot(bytewise), expected) << "byte by byte " << testing::PrintToString(input);
  }
}

TEST(TerminalInterpreter, AnUnfinishedSequenceWaitsForTheNextFeed) {
  Terminal terminal;
  terminal.Feed(ESC + "[12;");
  EXPECT_EQ(terminal.screen.CursorRow(), 1);
  // The unfinished bytes must not show up as text while they wait.
  EXPECT_EQ(terminal.screen.TextDump(1, 23), Repeat(std::string(80, ' ') + "\n", 23));
  terminal.Feed("34H");
  EXPECT_EQ(terminal.screen.CursorRow(), 12);
  EXPECT_EQ(terminal.screen.CursorColumn(), 34);
  // The cursor is still at 12,34, where the area will start. The command needs an attribute, a
  // number of rows and a number of columns.
  terminal.Feed(Bytes({22, 12}));
  terminal.Feed(Bytes({0x4F, 2}));
  // With the columns still to come, nothing may be filled yet.
  EXPECT_EQ(terminal.screen.At(12, 34), Cell{});
  terminal.Feed(Bytes({2}));
  // Two rows and two columns from 12,34 end at 13,35, so this is the far corner of the area.
  EXPECT_EQ(terminal.screen.At(13, 35), (Cell{' ', 0x4F}));
}

TEST(TerminalInterpreter, ResetForgetsAPartialSequence) {
  Terminal terminal;
  // Two argument bytes are still owed; without the reset, "a" and "b" would be taken as 97 rows
  // and 98 columns and never be written.
  terminal.Feed(Bytes({22, 12, 0x1F}));
  terminal.interpreter.Reset();
  terminal.Feed("ab");
  EXPECT_EQ(terminal.screen.RowText(1).substr(0, 3), "ab ");
  // The attribute 0x1F of the forgotten command was not applied either.
  EXPECT_EQ(terminal.screen.At(1, 1).attribute, 7);
  terminal.Feed(ESC + "[1;");
  terminal.interpreter.Reset();
  // After the reset these bytes are plain text and follow "ab" on the same row.
  terminal.Feed("31m");
  EXPECT_EQ(terminal.screen.RowText(1).substr(0, 6), "ab31m ");
  ExpectModelIntact(terminal, "reset");
}

TEST(TerminalInterpreter, HostileInput) {
  // 2000 characters are exactly 25 rows of 80, so the window scrolls twice and the cursor ends on
  // column 80 of row 23.
  std::string run_of_255(2000, '\xFF');
  std::string full_pattern = Bytes({22, 25, 255});
  for (int index = 0; index < 255; ++index) full_pattern += static_cast<char>('a' + index % 26);
  // The repeat count closes the command. 255 times 255 is 65025 characters, or 812 full rows and
  // 65 more, which leaves the cursor on column 66.
  full_pattern += static_cast<char>(255);
  // Large numbers must saturate, not overflow, before they are clamped. Sixteen parameters are the
  // most a sequence may have: with fifteen zeros and a 1 the X is bright, and with one zero more
  // the whole sequence is dropped and the X stays grey. The fill of 255 by 255 from 20,70 is cut
  // to rows 20 to 23 and columns 70 to 80, eleven cells wide.
  RunCases({
      {"huge parameters saturate and clamp",
       ESC + "[99999999999999999999;99999999999999999999HX",
       23,
       80,
       7,
       {{23, 80, "X"}}},
      {"a long run of digits", ESC + "[" + std::string(10000, '5') + "B", 23, 1, 7, {}},
      {"10000 parameters drop the sequence", ESC + "[" + Repeat("1;", 9999) + "31mX", 1, 2, 7, {{1, 1, "X", 7}}},
      {"16 parameters are taken", ESC + "[" + Repeat("0;", 15) + "1mX", 1, 2, 0x0F, {{1, 1, "X", 0x0F}}},
      {"17 parameters are dropped", ESC + "[" + Repeat("0;", 16) + "1mX", 1, 2, 7, {{1, 1, "X", 7}}},
      {"an unterminated ESC [ at the end", "ab" + ESC + "[12;", 1, 3, 7, {{1, 1, "ab "}}},
      {"an unterminated 22 12 at the end", "ab" + Bytes({22, 12, 0x1F}), 1, 3, 7, {{1, 1, "ab ", 7}}},
      {"22 8 with row 255", Bytes({22, 8, 255, 1}) + "X", 23, 2, 7, {{23, 1, "X"}}},
      {"a run of 255 fills the text window only",
       run_of_255,
       23,
       80,
       7,
       {{1, 1, std::string(80, '\xFF')}, {23, 1, std::string(80, '\xFF')}}},
      {"a fill of 255 by 255 stops at the text window",
       Bytes({22, 8, 20, 70, 22, 12, 0x4F, 255, 255}),
       20,
       70,
       0x4F,
       {{19, 70, std::string(11, ' '), 7},
        {20, 69, " ", 7},
        {20, 70, std::string(11, ' '), 0x4F},
        {23, 70, std::string(11, ' '), 0x4F}}},
      {"a 255-byte pattern 255 times", full_pattern, 23, 66, 7, {}},
  });
}

TEST(TerminalInterpreter, EveryByteAfterEachIntroducerLeavesTheModelIntact) {
  for (int byte = 0; byte < 256; ++byte) {
    // Plain ESC, sequences at three stages and both AVATAR introducers, so each of the 256 bytes
    // is met in six states.
    for (const std::string& introducer : {ESC, ESC + "[", ESC + "[5;", ESC + "[?", Bytes({22}), Bytes({25})}) {
      Terminal terminal;
      // The bytes of 255 serve as arguments of the largest value for whichever command the byte
      // chose; what is left over, and "tail", is then ordinary text. Some commands, such as 22 25
      // with its 255-byte pattern, remain unfinished at the end.
      terminal.Feed(introducer + static_cast<char>(byte) + Bytes({255, 255, 255, 255, 255}) + "tail");
      // What appears on the screen differs from byte to byte, so only the bounds, the size and the
      // status line are checked.
      ExpectModelIntact(terminal, testing::PrintToString(introducer) + " " + std::to_string(byte));
    }
  }
}

}  // namespace
}  // namespace toolkit
