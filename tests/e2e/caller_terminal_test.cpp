// The caller's terminal setting on a pseudo-terminal: a UTF-8 terminal
// (libvterm taking UTF-8 as it comes, a form feed as a line feed) shows the
// title screen, the main screen, the picker's window and the help screen
// as a BBS terminal shows the code page 437 bytes; code page 437 stays byte
// for byte as it was; and the detect probe against a terminal that answers
// as UTF-8, one that answers as code page 437 and one that never answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "toolkit/line/caller_terminal.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kReturningToBbs;

// A title screen of frame and block characters in colour, with a form feed
// of its own and text before it that the clear must leave no trace of.
const std::string kTitleScreen =
    "LEFT OVER TEXT\f"
    "\x1b[0;1;33m\xC9\xCD\xCD Dinoro \xCD\xCD\xBB\x1b[0m\r\n"
    "\x1b[36m\xDB\xB2\xB1\xB0 Restaurants near you \x82\x9C\x1b[0m\r\n";
const std::string kHelpScreen = "\x1b[1;35m\xDA\xC4\xC4\xBF Help for callers \xB3\x1b[0m\r\n";

// The whole rendered screen: each row's code page 437 characters, then its
// cells' colours (of a blank only the background, all that shows of it).
std::vector<std::string> Shown(const DoorProcess& door) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    std::string colours;
    for (int column = 1; column <= 80; ++column) {
      const e2e::ScreenCell cell = door.At(row, column);
      colours += static_cast<char>(cell.character == ' ' ? cell.attribute & 0x70 : cell.attribute);
    }
    rows.push_back(door.RowText(row));
    rows.push_back(colours);
  }
  return rows;
}

// The screens of one session: the title, the main screen, the picker's
// window over it, the help screen.
struct Screens {
  std::vector<std::string> title, main, window, help;
  std::string output;
};

class CallerTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("dnr.ans", kTitleScreen);
    folder.Write("help.ans", kHelpScreen);
    folder.WriteMaster(
        {test_support::MakeRestaurant("Pizza Palace", 1), test_support::MakeRestaurant("Steak House", 2)});
  }

  // The door for a remote caller with the extra arguments and environment.
  std::unique_ptr<DoorProcess> Start(std::vector<std::string> extra_arguments,
                                     std::vector<std::string> environment = {}) {
    std::vector<std::string> arguments = {"-B", "38400", "-P", "0"};
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    return std::make_unique<DoorProcess>(folder.path(), arguments, environment);
  }

  // Walks the door through its screens and keeps each as shown.
  static Screens Walk(DoorProcess& door) {
    Screens screens;
    EXPECT_TRUE(door.WaitForBytes(kEnterPrompt));
    screens.title = Shown(door);
    EXPECT_TRUE(door.Press("\r", kMainScreenEnd));
    screens.main = Shown(door);
    EXPECT_TRUE(door.Press("L", kPickerTitle));
    EXPECT_TRUE(door.WaitForText("Steak House"));
    screens.window = Shown(door);
    EXPECT_TRUE(door.Press("\x1b", kMainScreenEnd));
    EXPECT_TRUE(door.Press("H", kEnterPrompt));
    screens.help = Shown(door);
    EXPECT_TRUE(door.Press("\r", kMainScreenEnd));
    EXPECT_TRUE(door.Press("Q", kReturningToBbs));
    EXPECT_EQ(door.WaitForExit(), 0);
    screens.output = door.Output();
    return screens;
  }

  // The session as a BBS terminal sees it today.
  Screens OnABbsTerminal() {
    auto door = Start({});
    return Walk(*door);
  }

  static void ExpectSameScreens(const Screens& shown, const Screens& expected) {
    EXPECT_EQ(shown.title, expected.title);
    EXPECT_EQ(shown.main, expected.main);
    EXPECT_EQ(shown.window, expected.window);
    EXPECT_EQ(shown.help, expected.help);
  }

  // The log's start line of the door started last.
  std::string LastStart() const {
    const std::vector<std::string> events = folder.LoggedEvents();
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
      if (event->rfind("start ", 0) == 0) return *event;
    }
    return "";
  }

  DoorFolder folder;
};

const std::string kProbe = std::string(toolkit::kTerminalProbe) + toolkit::kTerminalProbeErase;

TEST_F(CallerTerminalTest, AUtf8TerminalShowsEveryScreenAsABbsTerminalDoes) {
  const Screens expected = OnABbsTerminal();
  ASSERT_EQ(expected.title[0].substr(0, 14), "\xC9\xCD\xCD Dinoro \xCD\xCD\xBB");
  for (const auto& given : std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
           {{"-TERMINAL", "UTF-8"}, {}}, {{"-terminal", "utf8"}, {}}, {{}, {"DINORO_TERMINAL=UTF-8"}}}) {
    auto door = Start(given.first, given.second);
    door->RenderAsUtf8();
    const Screens shown = Walk(*door);
    ExpectSameScreens(shown, expected);
    EXPECT_EQ(shown.title[0].find("LEFT OVER"), std::string::npos);
    EXPECT_NE(shown.output.find("\u2554\u2550\u2550 Dinoro"), std::string::npos);
    EXPECT_EQ(shown.output.find('\f'), std::string::npos) << "no form feed reaches a UTF-8 terminal";
  }
}

TEST_F(CallerTerminalTest, CodePage437IsByteForByteAsWithoutTheSetting) {
  const Screens expected = OnABbsTerminal();
  EXPECT_EQ(expected.output.substr(0, 15), "\fLEFT OVER TEXT") << "the title's bytes unchanged";
  for (const auto& given : std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
           {{"-TERMINAL", "CP437"}, {}},
           {{}, {"DINORO_TERMINAL=cp437"}},
           {{"-TERMINAL", "CP437"}, {"DINORO_TERMINAL=UTF-8"}},
           {{}, {"DINORO_TERMINAL=nonsense"}}}) {
    auto door = Start(given.first, given.second);
    EXPECT_EQ(Walk(*door).output, expected.output);
  }
}

TEST_F(CallerTerminalTest, AnUnknownValueOnTheCommandLineIsRefused) {
  auto door = Start({"-TERMINAL", "latin1"});
  EXPECT_TRUE(door->WaitForBytes("Unknown value for option -TERMINAL: latin1"));
  EXPECT_EQ(door->WaitForExit(), 1);
}

TEST_F(CallerTerminalTest, DetectFindsAUtf8Terminal) {
  const Screens expected = OnABbsTerminal();
  auto door = Start({"-TERMINAL", "DETECT"});
  door->RenderAsUtf8();
  door->AnswerQueries();
  const Screens shown = Walk(*door);
  ExpectSameScreens(shown, expected);
  EXPECT_EQ(shown.output.substr(0, kProbe.size()), kProbe) << "the probe comes before the title";
  EXPECT_EQ(shown.output.find('\f', kProbe.size()), std::string::npos);
  EXPECT_NE(LastStart().find(" terminal UTF-8 detected clear ANSI escape-control off "), std::string::npos)
      << LastStart();
}

TEST_F(CallerTerminalTest, DetectFindsACodePage437Terminal) {
  const Screens expected = OnABbsTerminal();
  auto door = Start({}, {"DINORO_TERMINAL=detect"});
  door->AnswerQueries();
  const Screens shown = Walk(*door);
  ExpectSameScreens(shown, expected);
  EXPECT_EQ(shown.output, kProbe + expected.output) << "after the probe, today's bytes";
  EXPECT_NE(LastStart().find(" terminal CP437 detected clear form-feed escape-control off "), std::string::npos)
      << LastStart();
}

TEST_F(CallerTerminalTest, DetectBehindAHostThatTranslatesForAUtf8TerminalClearsEveryScreen) {
  const Screens expected = OnABbsTerminal();
  auto door = Start({"-TERMINAL", "DETECT"});
  door->RenderBehindTranslatingHost();
  door->AnswerQueries();
  const Screens shown = Walk(*door);
  ExpectSameScreens(shown, expected);
  EXPECT_EQ(shown.output.find('\f', kProbe.size()), std::string::npos) << "every clear is the ANSI one";
  EXPECT_NE(shown.output.find(std::string("\x1b[0;37;40m\x1b[2J\x1b[H") + "LEFT OVER TEXT"), std::string::npos);
  EXPECT_NE(LastStart().find(" terminal CP437 detected clear ANSI escape-control on "), std::string::npos)
      << LastStart();
}

TEST_F(CallerTerminalTest, ATerminalThatNeverAnswersGetsTheTitleAfterTheProbesTime) {
  const Screens expected = OnABbsTerminal();
  auto door = Start({"-TERMINAL", "DETECT"});
  ASSERT_TRUE(door->WaitForBytes(kProbe));
  // A report that comes after the probe's time is no key: the title still
  // waits for Enter, and one Enter leads on.
  ASSERT_TRUE(door->WaitForBytes(kEnterPrompt));
  const size_t mark = door->Mark();
  door->Send("\x1b[1;2R");
  EXPECT_FALSE(door->WaitForBytes(kMainScreenEnd, mark, 500));
  EXPECT_EQ(door->OutputSince(mark), "");
  const Screens shown = Walk(*door);
  ExpectSameScreens(shown, expected);
  EXPECT_EQ(shown.output, kProbe + expected.output);
}

}  // namespace
