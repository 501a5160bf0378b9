// Colour codes, colour changes, cursor bytes and formatted output, byte by
// byte for ANSI, AVATAR and plain callers.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/screen/colour_code.hpp"

namespace {

using test_support::Mode;
using test_support::ToolkitSession;

// The attribute holds the foreground in its low four bits, bright adding 8, the background times
// 16 above it, and 128 for flashing: "bright white on blue" is 7 + 8 + 16 = 31.
struct CodeCase {
  const char* words;
  int attribute;
};

// The first colour word sets the foreground and a later one the background, the last one winning:
// "red green blue" is 4 + 16 = 20. "on" carries no meaning of its own, so "on blue" is plain 1.
// Unknown words, "red," with its comma among them, leave the default 7.
TEST(ColourCode, WordsGiveTheirAttribute) {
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
    // The stop index is that of the closing backtick itself, not of the character after it.
    EXPECT_EQ(text[stop], '`') << code.words;
  }
}

// With no backtick to find, the stop index is the text's length, 10 for "bright red".
TEST(ColourCode, StopsAtTheEndWithoutClosingBacktick) {
  size_t stop = 0;
  EXPECT_EQ(toolkit::ParseColourCode("bright red", &stop), 12);
  EXPECT_EQ(stop, 10u);
}

// A current colour of -1 means that none is known, so the change must start with a reset and name
// everything.
struct ChangeCase {
  int current;
  int next;
  const char* sent;
};

// Bright and flashing can be added alone, but going from 15 to 7 takes a reset, after which both
// colours are named again. From 13 to 15 bright stays on, so the foreground alone goes out.
TEST(AnsiColourChange, SendsOnlyWhatDiffers) {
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

class OutputTest : public ToolkitSession {};

// The second 31 sends nothing, 15 on 0 differs from 31 in its background alone, and -1 leaves the
// colour as it is.
TEST_F(OutputTest, AnsiAttributeFollowsCurrentAttribute) {
  DoorSetAttribute(31);
  DoorSetAttribute(31);
  DoorSetColour(15, 0);
  DoorSetAttribute(-1);
  EXPECT_EQ(TakeSent(), "\x1b[0;1;37;44m\x1b[40m");
  EXPECT_EQ(CurrentAttribute, 15);
  EXPECT_EQ(Screen().Attribute(), 15);
}

TEST_F(OutputTest, AvatarAttributeAndCursor) {
  StartSession(Mode::kAvatar);
  DoorSetAttribute(14);
  DoorSetAttribute(14);
  DoorSetCursor(23, 72);
  EXPECT_EQ(TakeSent(), std::string("\x16\x01\x0e\x16\x08\x17\x48", 7));
  EXPECT_EQ(Screen().CursorRow(), 23);
  EXPECT_EQ(Screen().CursorColumn(), 72);
}

TEST_F(OutputTest, AnsiCursorAndRefusedPositions) {
  DoorSetCursor(5, 24);
  EXPECT_EQ(TakeSent(), "\x1b[5;24H");
  DoorSetCursor(0, 5);
  EXPECT_EQ(LastError, kErrorInvalidParameter);
  EXPECT_EQ(TakeSent(), "");
}

// The codes are taken out of the text even though no colour can be sent. LastError is zeroed in
// between so that the second check proves the cursor call sets it too.
TEST_F(OutputTest, PlainCallerGetsNoCodes) {
  StartSession(Mode::kPlain);
  DoorSetAttribute(15);
  EXPECT_EQ(LastError, kErrorNeedsAnsiOrAvatar);
  EXPECT_EQ(CurrentAttribute, -1);
  LastError = 0;
  DoorSetCursor(3, 3);
  EXPECT_EQ(LastError, kErrorNeedsAnsiOrAvatar);
  DoorPrintf("`bright white`[ENTER]`` done");
  EXPECT_EQ(TakeSent(), "[ENTER] done");
}

struct PrintfCase {
  const char* format;
  const char* sent;
};

// The text goes in as an argument of "%s", so codes are applied to the formatted result, not just
// to the format. An empty code means colour 7, while a lone backtick at the very end sends
// nothing.
TEST_F(OutputTest, PrintfAppliesColourCodes) {
  const PrintfCase cases[] = {
      {"plain text", "plain text"},
      {"`bright white`[ENTER]", "\x1b[0;1;37;40m[ENTER]"},
      {"``", "\x1b[0;37;40m"},
      {"a`", "a"},
      {"`bright red", "\x1b[0;1;31;40m"},
      {"x`red`", "x\x1b[0;31;40m"},
      {"`bright black`[`bright white`H`bright black`] `bright green`Help",
       "\x1b[0;1;30;40m[\x1b[37mH\x1b[30m] \x1b[32mHelp"},
  };
  for (const PrintfCase& print : cases) {
    StartSession(Mode::kAnsi);
    DoorPrintf("%s", print.format);
    EXPECT_EQ(TakeSent(), print.sent) << print.format;
  }
}

TEST_F(OutputTest, PrintfFormatsValuesAndDrawsLocally) {
  DoorSetCursor(4, 44);
  DoorPrintf("%d", 99);
  EXPECT_EQ(TakeSent(), "\x1b[4;44H99");
  EXPECT_EQ(Screen().At(4, 44).character, '9');
  EXPECT_EQ(Screen().At(4, 45).character, '9');
}

TEST_F(OutputTest, ClearScreenResendsTheColourInFull) {
  DoorClearScreen();
  EXPECT_EQ(TakeSent(), "\f");
  DoorSetAttribute(14);
  TakeSent();
  DoorClearScreen();
  EXPECT_EQ(TakeSent(), "\f\x1b[0;1;33;40m");
  EXPECT_EQ(CurrentAttribute, 14);
}

TEST_F(OutputTest, ClearScreenForRipCallerSendsRipResetFirst) {
  DoorControl.RipMode = true;
  DoorClearScreen();
  EXPECT_EQ(TakeSent(), "!|*!|w0000270M12\f");
}

// Keys outside the list are dropped without an echo, and the answer comes back in the list's case:
// q gives Q.
TEST_F(OutputTest, GetAnswerIgnoresOtherKeysAndCase) {
  TypeKeys("xZ\x1bq");
  EXPECT_EQ(DoorGetAnswer("RCLDMOQH12345"), 'Q');
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(OutputTest, OneEnterIsOneKeyWhetherCrLfOrLfAlone) {
  TypeKeys("\r\n5\n\r\r\n");
  const char* answers = "\n\r12345";
  EXPECT_EQ(DoorGetAnswer(answers), '\r');
  EXPECT_EQ(DoorGetAnswer(answers), '5') << "the LF of CR LF is no second Enter";
  EXPECT_EQ(DoorGetAnswer(answers), '\n') << "an LF alone is Enter";
  EXPECT_EQ(DoorGetAnswer(answers), '\r');
  EXPECT_EQ(DoorGetAnswer(answers), '\r');
  EXPECT_EQ(test_support::RunUntilExit([] { DoorGetKey(true); }), 1) << "nothing was left but the LF";
}

TEST_F(OutputTest, CarrierLossEndsWithErrorlevelOne) {
  int errorlevel = test_support::RunUntilExit([] { DoorGetKey(true); });
  EXPECT_EQ(errorlevel, 1);
}

}  // namespace
