// Colour codes and the ANSI colour change between two attributes.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/screen/colour_code.hpp"

namespace {

struct CodeCase {
  const char* words;
  int attribute;
};

TEST(ColourCode, WordsGiveTheirAttribute) {
  // An attribute is the foreground plus 16 times the background, plus 128 for flashing. The first
  // colour word is the foreground even after "on", and the last of several others the background:
  // "red green blue" is 4 + 16 * 1 = 20. Unknown words such as "red," leave the grey 7.
  const CodeCase cases[] = {
      {"bright white", 15},
      {"blue bright", 9},
      {"bright white on blue", 31},
      {"on blue", 1},
      {"red green blue", 20},
      {"flashing", 135},
      {"", 7},
      {"BRIGHT WHITE", 15},
      {"BrIgHt YeLlOw", 14},
      {"yellow", 6},
      {"brown", 6},
      {"grey", 7},
      {"bright black", 8},
      {"red,", 7},
      {"  \tgreen\t ", 2},
      {"averyveryveryveryveryveryveryveryveryverylongword", 7},
      {"bright white on blue and more words", 31},
  };
  for (const CodeCase& code : cases) {
    std::string text = std::string(code.words) + "`rest";
    size_t stop = 0;
    EXPECT_EQ(toolkit::ParseColourCode(text.c_str(), &stop), code.attribute) << code.words;
    // The parser stops on the closing backtick itself, not after it, even when words were ignored.
    EXPECT_EQ(text[stop], '`') << code.words;
  }
}

TEST(ColourCode, StopsAtTheEndWithoutClosingBacktick) {
  size_t stop = 0;
  EXPECT_EQ(toolkit::ParseColourCode("bright red", &stop), 12);
  EXPECT_EQ(stop, 10u);
}

struct ChangeCase {
  int current;
  int next;
  const char* sent;
};

TEST(AnsiColourChange, SendsOnlyWhatDiffers) {
  // Bright and flashing can be added alone but go off only by a reset, so 15 to 7 is sent in full.
  // -1 means no known colour, which also needs everything.
  const ChangeCase cases[] = {
      {-1, 31, "\x1b[0;1;37;44m"},
      {7, 15, "\x1b[1m"},
      {15, 7, "\x1b[0;37;40m"},
      {13, 15, "\x1b[37m"},
      {7, 7, ""},
      {7, 135, "\x1b[5m"},
      {135, 7, "\x1b[0;37;40m"},
      {-1, 0x8f, "\x1b[0;5;1;37;40m"},
      {0x1f, 0x4f, "\x1b[41m"},
  };
  for (const ChangeCase& change : cases) {
    char out[toolkit::kMaxAnsiColourChange];
    size_t length =
        toolkit::BuildAnsiColourChange(static_cast<int16_t>(change.current), static_cast<uint8_t>(change.next), out);
    EXPECT_EQ(std::string(out, length), change.sent) << change.current << " -> " << change.next;
  }
}

}  // namespace
