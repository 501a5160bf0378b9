// The offline viewer dnrview in a real terminal emulator: a tmux pane (a
// UTF-8 terminal) at 80 x 24 and at 120 x 40, run with no locale set, as a
// caller runs it. Every key goes through tmux as the user's keyboard sends
// it; the pane's text is read back with capture-pane. With DNRVIEW_SHOTS
// naming a directory, each page seen is kept there as a text picture
// (NAME.txt) and with its colours (NAME.ans).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/viewer_packets.hpp"

namespace {

// A shell word: the text in single quotes.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a command writes to its standard output.
std::string OutputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    ::pclose(pipe);
  }
  return out;
}

// The text without its trailing blanks.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A tmux server of its own (its socket in the scratch directory) with one
// pane running the command; the server ends with the object.
class TmuxPane {
 public:
  TmuxPane(const std::string& socket, int columns, int lines, const std::string& command)
      : tmux_("LC_ALL=C.UTF-8 tmux -S " + Quoted(socket) + " -f /dev/null ") {
    e2e::Shell(tmux_ + "new-session -d -s viewer -x " + std::to_string(columns) + " -y " + std::to_string(lines) + " " +
               Quoted(command));
  }
  ~TmuxPane() { e2e::Shell(tmux_ + "kill-server 2>/dev/null"); }

  // Keys by tmux's names (NPage, Home, Escape, b).
  void Send(const std::string& key) { e2e::Shell(tmux_ + "send-keys -t viewer " + Quoted(key)); }
  void Resize(int columns, int lines) {
    e2e::Shell(tmux_ + "resize-window -t viewer -x " + std::to_string(columns) + " -y " + std::to_string(lines));
  }

  // The pane's lines as it shows them, the blanks written kept; with colours
  // as escape sequences when coloured.
  std::vector<std::string> Lines(bool coloured = false) const {
    const std::string text = OutputOf(tmux_ + "capture-pane -p -N " + (coloured ? "-e " : "") + "-t viewer");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // Waits up to ten seconds until the line (from 1) reads the text (its
  // trailing blanks aside); true when it does.
  bool WaitForLine(int line, const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> lines = Lines();
      if (static_cast<int>(lines.size()) >= line && Trimmed(lines[static_cast<size_t>(line - 1)]) == Trimmed(text)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Keeps the pane as a picture under DNRVIEW_SHOTS, when that is set.
  void Keep(const std::string& name) const {
    const char* directory = std::getenv("DNRVIEW_SHOTS");
    if (directory == nullptr || *directory == '\0') return;
    std::string text, coloured;
    for (const std::string& line : Lines()) text += Trimmed(line) + "\n";
    for (const std::string& line : Lines(true)) coloured += line + "\x1b[0m\n";
    test_support::WriteFile(std::string(directory) + "/" + name + ".txt", text);
    test_support::WriteFile(std::string(directory) + "/" + name + ".ans", coloured);
  }

 private:
  std::string tmux_;
};

// The title row of a 24-line terminal: the page's name, the keys at its right.
std::string ShortKeyRow(const std::string& title) {
  const std::string keys = "0-5 page  Enter next  B back  Esc quit ";
  return " " + title + std::string(80 - 1 - title.size() - keys.size(), ' ') + keys;
}

class DnrviewTmuxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { packets = new e2e::ViewerPackets(); }
  static void TearDownTestSuite() {
    delete packets;
    packets = nullptr;
  }

  // The viewer with no locale in its environment, after a line of the
  // user's own; the pane keeps the viewer's exit status.
  std::string ViewerCommand() const {
    return "printf 'the user s screen\\n'; env -u LC_ALL -u LC_CTYPE -u LANG -u LANGUAGE " + Quoted(DNRVIEW_PROGRAM) +
           " " + Quoted(packets->Packet("ROSA.dnr")) + "; echo \"dnrview ended: $?\"; sleep 600";
  }

  static e2e::ViewerPackets* packets;
};

e2e::ViewerPackets* DnrviewTmuxTest::packets = nullptr;

TEST_F(DnrviewTmuxTest, EveryKeyAtEightyByTwentyFourWithNoLocale) {
  TmuxPane pane(packets->Path("tmux-80x24"), 80, 24, ViewerCommand());
  ASSERT_TRUE(pane.WaitForLine(24, ShortKeyRow("Summary"))) << testing::PrintToString(pane.Lines());
  // The terminal was asked and said UTF-8: the frame's double lines show.
  std::vector<std::string> lines = pane.Lines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_TRUE(lines[0].starts_with("\xE2\x95\x94\xE2\x95\x90")) << lines[0];
  EXPECT_EQ(Trimmed(lines[2]), "\xE2\x95\x91   Mama Rosa's Trattoria" + std::string(54, ' ') + "\xE2\x95\x91");
  pane.Keep("80x24-summary");

  // Each screen as the door draws it, its name and the keys on row 24.
  for (int index : {0, 1, 2, 3, 4}) {
    pane.Send(std::string(1, static_cast<char>('1' + index)));
    ASSERT_TRUE(pane.WaitForLine(24, ShortKeyRow(e2e::kScreenTitles[index]))) << index;
    lines = pane.Lines();
    const toolkit::ScreenModel door = e2e::DoorRendering(packets->Screen(index));
    for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
      EXPECT_EQ(Trimmed(lines[static_cast<size_t>(row - 1)]), Trimmed(e2e::Utf8Row(door, row)))
          << e2e::kScreenNames[index] << " row " << row;
    }
  }
  pane.Keep("80x24-host");

  // From the host page, every key: where each leads. A key that stays
  // (Enter on the last page, Page Up on the summary) is shown to have
  // stayed by the key after it.
  const std::pair<const char*, int> steps[] = {
      {"Enter", 4}, {"b", 3},     {"BSpace", 2}, {"Left", 1},  {"Up", 0},    {"PPage", -1}, {"PPage", -1},
      {"Right", 0}, {"Down", 1},  {"NPage", 2},  {"Space", 3}, {"Enter", 4}, {"Enter", 4},  {"Home", -1},
      {"End", 4},   {"Home", -1}, {"3", 2},      {"0", -1},    {"NPage", 0},
  };
  for (const auto& [key, index] : steps) {
    pane.Send(key);
    const std::string title = index < 0 ? "Summary" : e2e::kScreenTitles[index];
    ASSERT_TRUE(pane.WaitForLine(24, ShortKeyRow(title))) << key << ": " << pane.Lines()[23];
  }
  pane.Keep("80x24-ad");

  // Esc alone quits: the user's own screen comes back, and the exit status 0.
  pane.Send("Escape");
  ASSERT_TRUE(pane.WaitForLine(2, "dnrview ended: 0")) << testing::PrintToString(pane.Lines());
  EXPECT_EQ(Trimmed(pane.Lines()[0]), "the user s screen");
  pane.Keep("80x24-after");
}

TEST_F(DnrviewTmuxTest, TheTerminalsSizeFromOneHundredTwentyByFortyDownAndBack) {
  TmuxPane pane(packets->Path("tmux-120x40"), 120, 40, ViewerCommand());
  // The page of 25 rows in the middle: rows 8 to 32 from column 21; the
  // title on its own row 31, the keys on row 32.
  const std::string left(20, ' ');
  const std::string key_row = " 0 Summary 1 Ad 2 Menu 1 3 Menu 2 4 Map 5 Host  Enter next  B back  Esc quit    ";
  ASSERT_TRUE(pane.WaitForLine(32, left + key_row)) << testing::PrintToString(pane.Lines());
  std::vector<std::string> lines = pane.Lines();
  ASSERT_EQ(lines.size(), 40u);
  for (int line : {1, 7, 33, 40}) EXPECT_EQ(Trimmed(lines[static_cast<size_t>(line - 1)]), "") << line;
  EXPECT_TRUE(lines[7].starts_with(left + "\xE2\x95\x94")) << lines[7];
  EXPECT_EQ(Trimmed(lines[30]), left + " Summary");
  pane.Keep("120x40-summary");
  pane.Send("4");
  ASSERT_TRUE(pane.WaitForLine(31, left + " Map File (map.ans)")) << testing::PrintToString(pane.Lines());
  lines = pane.Lines();
  const toolkit::ScreenModel door = e2e::DoorRendering(packets->Screen(3));
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    EXPECT_EQ(Trimmed(lines[static_cast<size_t>(row + 6)]), Trimmed(left + e2e::Utf8Row(door, row))) << row;
  }
  pane.Keep("120x40-map");

  // Too small: what it needs, until the terminal grows again.
  pane.Resize(79, 24);
  ASSERT_TRUE(pane.WaitForLine(1, "This terminal has 79 x 24; dnrview needs 80 columns and 24 lines. Make it large"))
      << testing::PrintToString(pane.Lines());
  pane.Keep("79x24-too-small");
  // 80 x 24: the page whole, one key row under its 23 rows.
  pane.Resize(80, 24);
  ASSERT_TRUE(pane.WaitForLine(24, ShortKeyRow("Map File (map.ans)"))) << testing::PrintToString(pane.Lines());
  lines = pane.Lines();
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    EXPECT_EQ(Trimmed(lines[static_cast<size_t>(row - 1)]), Trimmed(e2e::Utf8Row(door, row))) << row;
  }
  // 80 x 25: the title and the keys on rows of their own.
  pane.Resize(80, 25);
  ASSERT_TRUE(pane.WaitForLine(25, key_row)) << testing::PrintToString(pane.Lines());
  EXPECT_EQ(Trimmed(pane.Lines()[23]), " Map File (map.ans)");
  pane.Send("q");
  ASSERT_TRUE(pane.WaitForLine(2, "dnrview ended: 0")) << testing::PrintToString(pane.Lines());
}

}  // namespace
