// Colour changes, cursor bytes and formatted output, byte by byte for ANSI,
// AVATAR and plain callers.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/toolkit/output_session.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/screen/colour_code.hpp"

namespace {

using test_support::Mode;
using test_support::OutputSession;

// Adds nothing to the shared session but the tests' own name. Tests that call no StartSession
// expect ANSI bytes.
class OutputTest : public OutputSession {};

TEST_F(OutputTest, AnsiAttributeFollowsCurrentAttribute) {
  DoorSetAttribute(31);
  DoorSetAttribute(31);
  DoorSetColour(15, 0);
  DoorSetAttribute(-1);
  // 31 is bright white on blue and is sent in full at first; its repeat sends nothing. Going to 15
  // changes the background alone, and -1 leaves the colour as it is.
  EXPECT_EQ(TakeSent(), "\x1b[0;1;37;44m\x1b[40m");
  EXPECT_EQ(CurrentAttribute, 15);
  EXPECT_EQ(Screen().Attribute(), 15);
}

TEST_F(OutputTest, AvatarAttributeAndCursor) {
  StartSession(Mode::kAvatar);
  DoorSetAttribute(14);
  DoorSetAttribute(14);
  DoorSetCursor(23, 72);
  // Bytes 16 01 0e set attribute 14, once for two calls; 16 08 17 48 is the cursor move, with row
  // 23 and column 72 as plain bytes.
  EXPECT_EQ(TakeSent(), std::string("\x16\x01\x0e\x16\x08\x17\x48", 7));
  EXPECT_EQ(Screen().CursorRow(), 23);
  EXPECT_EQ(Screen().CursorColumn(), 72);
}

TEST_F(OutputTest, AnsiCursorAndRefusedPositions) {
  DoorSetCursor(5, 24);
  EXPECT_EQ(TakeSent(), "\x1b[5;24H");
  // Rows count from 1, so row 0 is refused and no byte goes out.
  DoorSetCursor(0, 5);
  EXPECT_EQ(LastError, kErrorInvalidParameter);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(OutputTest, PlainCallerGetsNoCodes) {
  StartSession(Mode::kPlain);
  DoorSetAttribute(15);
  EXPECT_EQ(LastError, kErrorNeedsAnsiOrAvatar);
  EXPECT_EQ(CurrentAttribute, -1);
  // Cleared so that the next check sees the error of the cursor call and not the one before.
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
    // A new session for each case, so the first colour is sent in full. Within a case only
    // differences follow: bright black to bright white needs just "\x1b[37m".
    StartSession(Mode::kAnsi);
    // The case is passed as a value, which shows that colour codes are read from the formatted
    // text and not just from the format.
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
  // Drops the bytes of the colour change, so the next check sees the clear alone.
  TakeSent();
  DoorClearScreen();
  // The form feed puts the caller's terminal back to grey, so the colour in use must follow it in
  // full.
  EXPECT_EQ(TakeSent(), "\f\x1b[0;1;33;40m");
  EXPECT_EQ(CurrentAttribute, 14);
}

TEST_F(OutputTest, ClearScreenForRipCallerSendsRipResetFirst) {
  DoorControl.RipMode = true;
  DoorClearScreen();
  EXPECT_EQ(TakeSent(), "!|*!|w0000270M12\f");
}

}  // namespace
