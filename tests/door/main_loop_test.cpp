// The main loop's key table, the Enter prompt and the "Sorry" window, run
// in-process on a recording line: exact bytes, and the screen the caller
// sees as the toolkit's interpreter renders those bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/restaurant_table.hpp"
#include "door/main_loop.hpp"
#include "door_core/enter_prompt.hpp"
#include "door_core/main_screen.hpp"
#include "door_core/not_implemented.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"

namespace {

using test_support::Mode;
using test_support::RunUntilExit;
using test_support::ToolkitSession;

constexpr char kPrompt[] = "\x1b[23;72H\x1b[0;1;37;40m[ENTER]";
constexpr char kPromptBlanked[] = "\x1b[23;72H       ";

// What a caller's terminal shows after the bytes, as the toolkit's own
// interpreter renders them on a fresh 80 x 25 screen.
toolkit::ScreenModel Rendered(const std::string& bytes) {
  toolkit::ScreenModel screen;
  toolkit::TerminalInterpreter interpreter(screen);
  interpreter.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return screen;
}

class DoorKeysTest : public ToolkitSession {
 protected:
  void SetUp() override {
    ToolkitSession::SetUp();
    data::RestaurantCount = 0;
  }
};

TEST_F(DoorKeysTest, EnterPromptWaitsForEnterOrLineFeedOnly) {
  for (const char* keys : {"\r", "\n",
                           "x \x1b"
                           "a\r"}) {
    StartSession(Mode::kAnsi);
    TypeKeys(keys);
    door::WaitForEnter();
    EXPECT_EQ(TakeSent(), std::string(kPrompt) + kPromptBlanked) << "keys " << keys;
    EXPECT_EQ(Screen().CursorRow(), 23);
    EXPECT_EQ(Screen().CursorColumn(), 79);
    EXPECT_EQ(CurrentAttribute, 15);
    EXPECT_EQ(Screen().RowText(23), std::string(80, ' '));
  }
}

TEST_F(DoorKeysTest, QuitLeavesTheLoopWithoutDrawing) {
  EXPECT_FALSE(door::ActOnKey('Q'));
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(DoorKeysTest, OtherKeysProduceNothingAndLowerCaseQuits) {
  TypeKeys("xZ\x1b[A 0\x7f!q");
  EXPECT_EQ(RunUntilExit([] { door::RunMainLoop(); }), 0);
  EXPECT_EQ(TakeSent(), "Returning to BBS, please wait...\n\r");
}

TEST_F(DoorKeysTest, LineGoneWhileWaitingEndsWithErrorlevelOne) {
  TypeKeys("x");
  EXPECT_EQ(RunUntilExit([] { door::RunMainLoop(); }), 1);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(DoorKeysTest, RedrawDrawsTheMainScreen) {
  door::DrawMainScreen();
  const std::string expected = TakeSent();
  const std::string text = Screen().TextDump();
  StartSession(Mode::kAnsi);
  EXPECT_TRUE(door::ActOnKey('R'));
  EXPECT_EQ(TakeSent(), expected);
  EXPECT_EQ(Screen().TextDump(), text);
}

TEST_F(DoorKeysTest, RedrawAndHelpBringTheCurrentRestaurantsPanelBack) {
  test_support::TempDirectory directory;
  test_support::CurrentDirectoryScope inside(directory.path());
  data::RestaurantTable[1] = test_support::MakeRestaurant("Pizza Palace", 1);
  data::RestaurantCount = 1;
  data::CurrentRestaurant = 1;
  for (char key : {'R', 'H'}) {
    StartSession(Mode::kAnsi);
    TypeKeys("\r");
    EXPECT_TRUE(door::ActOnKey(key));
    EXPECT_EQ(Screen().RowText(5).substr(23, 12), "Pizza Palace") << key;
    EXPECT_EQ(Screen().RowText(4).substr(43, 2), "1 ") << key;
  }
  data::CurrentRestaurant = 0;
  data::RestaurantCount = 0;
}

TEST_F(DoorKeysTest, HelpSendsTheFileOverTheMainScreenThenRedraws) {
  test_support::TempDirectory directory;
  test_support::CurrentDirectoryScope inside(directory.path());
  const std::string help = "\x1b[2;2H\x1b[1;35mHelp text\x1b[0m\r\n";
  for (bool present : {true, false}) {
    if (present) test_support::WriteFile(directory / "help.ans", help);
    else std::remove((directory / "help.ans").c_str());
    StartSession(Mode::kAnsi);
    door::DrawMainScreen();
    TakeSent();
    TypeKeys("\r");
    EXPECT_TRUE(door::ActOnKey('H'));
    const std::string sent = TakeSent();
    // No clear before the file: it goes straight over the main screen, unchanged.
    const std::string before_prompt = present ? help : "";
    ASSERT_EQ(sent.substr(0, before_prompt.size()), before_prompt) << (present ? "with" : "without") << " help.ans";
    const std::string at_prompt = sent.substr(0, sent.find(kPromptBlanked));
    // The prompt's colour change starts from the colour the file left (grey
    // on black), or without the file from the main screen's bright green.
    const std::string prompt = present ? "\x1b[23;72H\x1b[1m[ENTER]" : "\x1b[23;72H\x1b[37m[ENTER]";
    EXPECT_EQ(at_prompt.substr(before_prompt.size()), prompt);
    EXPECT_EQ(sent[at_prompt.size() + std::string(kPromptBlanked).size()], '\f');
    EXPECT_EQ(Screen().RowText(22).substr(2, 6), "Dinoro");
  }
}

TEST_F(DoorKeysTest, SorryWindowShowsItsLinesAndLeavesTheScreenAsItWas) {
  door::DrawMainScreen();
  const std::string screen_bytes = TakeSent();
  const std::string text = Screen().TextDump(1, 23);
  const std::string attributes = Screen().AttributeDump(1, 22);
  TypeKeys("x\r");
  EXPECT_TRUE(door::ActOnKey('M'));
  const std::string sent = TakeSent();

  const size_t prompt_end = sent.find("[ENTER]");
  ASSERT_NE(prompt_end, std::string::npos);
  // While the prompt waits the caller sees the window over the main screen.
  toolkit::ScreenModel shown = Rendered(screen_bytes + sent.substr(0, prompt_end + 7));
  EXPECT_EQ(shown.RowText(9).substr(16, 47),
            "\xDA" + std::string(19, '\xC4') + " Sorry " + std::string(19, '\xC4') + "\xBF");
  EXPECT_EQ(shown.RowText(11).substr(16, 47), "\xB3This feature is not implemented at this time.\xB3");
  EXPECT_EQ(shown.RowText(13).substr(16, 47), "\xB3   Please wait for the upcoming release.     \xB3");
  EXPECT_EQ(shown.At(11, 18).attribute, 27);
  EXPECT_EQ(shown.At(9, 37).attribute, 26);
  EXPECT_EQ(shown.At(9, 17).attribute, 31);
  EXPECT_EQ(shown.RowText(23).substr(71, 7), "[ENTER]");
  EXPECT_EQ(shown.At(23, 72).attribute, 15);

  // Closed again: both screens are the main screen, the prompt's place blank.
  EXPECT_EQ(Screen().TextDump(1, 23), text);
  EXPECT_EQ(Screen().AttributeDump(1, 22), attributes);
  toolkit::ScreenModel after = Rendered(screen_bytes + sent);
  EXPECT_EQ(after.TextDump(1, 23), text);
}

TEST_F(DoorKeysTest, SorryWindowDoesNothingForAPlainCaller) {
  StartSession(Mode::kPlain);
  TypeKeys("\r");
  EXPECT_TRUE(door::ActOnKey('M'));
  EXPECT_EQ(TakeSent(), "");
  // The Enter typed is still waiting: nothing was asked.
  EXPECT_EQ(DoorGetKey(false), '\r');
}

}  // namespace
