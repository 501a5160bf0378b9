// The browser viewer dnrview.html in a real headless Chromium: a packet
// given through the page's file input, the summary's texts and each screen's
// cell text read back from the page and compared with the door's rendering
// of the same screen files, the keys, the messages for bad packets, and a
// packet downloaded from the door by a real rz opening in both viewers.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/headless_browser.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/viewer_packets.hpp"
#include "tools/zip_writer.hpp"

namespace {

using e2e::DoorProcess;
using e2e::HeadlessBrowser;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kProtocolQuestion;
using e2e::kReturningToBbs;
using e2e::kTransferDone;
using e2e::kZmodemRequest;

const std::string kPageUrl = std::string("file://") + DNRVIEW_PAGE;
constexpr char kCellText[] = "document.getElementById('cell-text').textContent";
constexpr char kMessage[] = "document.getElementById('message').textContent";

// The page's cell text, one string per row.
std::vector<std::string> CellRows(HeadlessBrowser& browser) {
  std::vector<std::string> rows;
  std::istringstream text(browser.Evaluate(kCellText));
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  return rows;
}

// Where a test keeps its screenshot: DNRVIEW_SCREENSHOTS when set (to look
// at it afterwards), else the scratch directory.
std::string ScreenshotPath(const e2e::ViewerPackets& packets, const std::string& name) {
  const char* folder = std::getenv("DNRVIEW_SCREENSHOTS");
  return (folder != nullptr && *folder != '\0' ? std::string(folder) : packets.Path("")) + "/" + name;
}

class DnrviewPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { packets = new e2e::ViewerPackets(); }
  static void TearDownTestSuite() {
    delete packets;
    packets = nullptr;
  }

  void SetUp() override {
    browser = std::make_unique<HeadlessBrowser>(kPageUrl);
    if (!browser->Started()) GTEST_SKIP() << "chromium cannot start here: " << browser->Failure();
  }

  // Opens a packet through the file input; true once the summary is drawn.
  bool Open(const std::string& packet) {
    browser->Evaluate("document.body.dataset.page = 'loading'");
    return browser->SetInputFiles("#packet-file", {packet}) && browser->WaitFor("document.body.dataset.page === '0'");
  }

  // Opens a bad packet; the message the page shows.
  std::string OpenBad(const std::string& packet) {
    browser->Evaluate("document.getElementById('message').textContent = ''");
    if (!browser->SetInputFiles("#packet-file", {packet})) return "no file input";
    browser->WaitFor(std::string(kMessage) + " !== ''");
    return browser->Evaluate(kMessage);
  }

  // Presses a key; true once the page it leads to is drawn.
  bool Press(const std::string& key, const std::string& page) {
    browser->PressKey(key);
    return browser->WaitFor("document.body.dataset.page === '" + page + "'");
  }

  // The page's rows 1-23 against the door's rendering of the screen file.
  void ExpectDoorRendering(int index) {
    const toolkit::ScreenModel door = e2e::DoorRendering(packets->Screen(index));
    const std::vector<std::string> rows = CellRows(*browser);
    ASSERT_EQ(rows.size(), 25u);
    for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
      EXPECT_EQ(rows[static_cast<size_t>(row - 1)], e2e::Utf8Row(door, row))
          << e2e::kScreenNames[index] << " row " << row;
    }
    EXPECT_TRUE(rows[23].starts_with(" " + std::string(e2e::kScreenTitles[index]))) << rows[23];
  }

  // The colour the canvas shows at a pixel, as "r,g,b".
  std::string PixelAt(int x, int y) {
    return browser->Evaluate("Array.from(document.getElementById('screen').getContext('2d').getImageData(" +
                             std::to_string(x) + "," + std::to_string(y) + ",1,1).data.slice(0,3)).join(',')");
  }

  static e2e::ViewerPackets* packets;
  std::unique_ptr<HeadlessBrowser> browser;
};

e2e::ViewerPackets* DnrviewPageTest::packets = nullptr;

// The summary's rows in the page (UTF-8, the frame's double lines as Unicode).
void ExpectRosaSummary(const std::vector<std::string>& rows) {
  ASSERT_EQ(rows.size(), 25u);
  const std::string bar = "\xE2\x95\x91";  // U+2551
  auto framed = [&](const std::vector<std::pair<int, std::string>>& texts) {
    std::string inside(78, ' ');
    for (const auto& [column, text] : texts) inside.replace(static_cast<size_t>(column - 2), text.size(), text);
    return bar + inside + bar;
  };
  EXPECT_EQ(rows[2], framed({{5, "Mama Rosa's Trattoria"}}));
  EXPECT_EQ(rows[3], framed({{5, "Phone:"}, {23, "(312) 555-0142"}}));
  EXPECT_EQ(rows[4], framed({{5, "214 Church Street - handmade pasta"}}));
  EXPECT_EQ(rows[6], framed({{5, "Food Type:"}, {23, "Italian"}}));
  EXPECT_EQ(rows[7], framed({{5, "Price Range:"}, {23, "$11 - $20"}}));
  EXPECT_EQ(rows[8], framed({{5, "Seating Size:"}, {23, "51 - 100"}}));
  EXPECT_EQ(rows[9], framed({{5, "Reservations:"}, {23, "Yes"}}));
  EXPECT_EQ(rows[10], framed({{5, "Smoking Allowed:"}, {23, "No"}}));
  EXPECT_EQ(rows[11], framed({{5, "Attire:"}, {23, "Casual"}}));
  EXPECT_EQ(rows[12], framed({{5, "Meals:"}, {23, "Lunch, Dinner"}}));
  EXPECT_EQ(rows[13], framed({{5, "Services:"}, {23, "Dine In, Carry Out"}}));
  EXPECT_EQ(rows[14], framed({{5, "Payment:"}, {23, "Visa, MC, American Express"}}));
  EXPECT_EQ(rows[16], framed({{5, "Packet:"}, {23, "ROSA"}}));
  EXPECT_EQ(rows[24], " 0 Summary 1 Ad 2 Menu 1 3 Menu 2 4 Map 5 Host  Enter next  B back  Esc quit    ");
}

TEST_F(DnrviewPageTest, APacketFromTheFileInputShowsItsSummaryAndScreensAsTheDoorDrawsThem) {
  ASSERT_TRUE(Open(packets->Packet("ROSA.dnr")));
  EXPECT_EQ(browser->Evaluate(kMessage), "ROSA.dnr: opened.");
  ExpectRosaSummary(CellRows(*browser));
  // The canvas draws in the VGA palette: the key row's blue, the frame's bright blue.
  const int cell_width = 18, cell_height = 32;
  EXPECT_EQ(PixelAt(20 * cell_width + 1, 24 * cell_height + 1), "0,0,170");
  EXPECT_EQ(PixelAt(40 * cell_width + 8, 22 * cell_height + 10), "85,85,255");  // a '═' of the bottom edge
  ASSERT_TRUE(browser->Screenshot(ScreenshotPath(*packets, "dnrview-summary.png")));
  for (int index : {0, 1, 2, 3, 4}) {
    ASSERT_TRUE(Press(std::string(1, static_cast<char>('1' + index)), std::to_string(index + 1)));
    ExpectDoorRendering(index);
  }
  ASSERT_TRUE(browser->Screenshot(ScreenshotPath(*packets, "dnrview-host.png")));
  // Enter and Space step on; 0 is the summary; Enter after the last
  // screen stays there (B then goes back from it: the packet is open).
  ASSERT_TRUE(Press("0", "0"));
  ASSERT_TRUE(Press("Enter", "1"));
  ASSERT_TRUE(browser->Screenshot(ScreenshotPath(*packets, "dnrview-ad.png")));
  ASSERT_TRUE(Press(" ", "2"));
  ExpectDoorRendering(1);
  ASSERT_TRUE(Press("4", "4"));
  ASSERT_TRUE(Press(" ", "5"));
  browser->PressKey("Enter");
  ASSERT_TRUE(Press("b", "4"));
  // The cursor keys, Page Up and Down, Home and End, Backspace.
  const std::pair<const char*, const char*> steps[] = {{"ArrowRight", "5"}, {"ArrowLeft", "4"}, {"ArrowUp", "3"},
                                                       {"ArrowDown", "4"},  {"PageUp", "3"},    {"PageDown", "4"},
                                                       {"Home", "0"},       {"End", "5"},       {"Backspace", "4"}};
  for (const auto& [key, page] : steps) ASSERT_TRUE(Press(key, page)) << key;
  EXPECT_EQ(browser->Evaluate(kMessage), "ROSA.dnr: opened.");
  // Esc closes the packet, and so does Q.
  ASSERT_TRUE(Press("Escape", ""));
  EXPECT_EQ(browser->Evaluate(kMessage), "Packet closed. Open another one above.");
  ASSERT_TRUE(Open(packets->Packet("ROSA.dnr")));
  ASSERT_TRUE(Press("q", ""));
}

TEST_F(DnrviewPageTest, APacketDroppedOnThePageOpens) {
  browser->Evaluate("document.body.dataset.page = 'loading'");
  ASSERT_TRUE(browser->DropFiles(400, 400, {packets->Packet("ROSA.dnr")}));
  ASSERT_TRUE(browser->WaitFor("document.body.dataset.page === '0'"));
  ExpectRosaSummary(CellRows(*browser));
}

TEST_F(DnrviewPageTest, AMissingScreenIsReportedOnItsPage) {
  ASSERT_TRUE(Open(packets->Packet("NOMAP.dnr", {"map.ans"})));
  ASSERT_TRUE(Press("4", "4"));
  const std::vector<std::string> rows = CellRows(*browser);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[10], std::string(21, ' ') + "This packet has no Map File (map.ans)." + std::string(21, ' '));
}

TEST_F(DnrviewPageTest, BadPacketsGetTheViewersMessages) {
  auto one_member = [](const std::string& name, const std::string& bytes) {
    return *tools::BuildZip({tools::ZipMember{name, bytes, 0}}, 0);
  };
  std::string damaged = one_member("restad.ans", "\x1b[1;1HThe screen");
  damaged[43] ^= 0x20;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Just some text\r\n", "not a restaurant packet (no zip archive)"},
      {damaged, "damaged: member \"restad.ans\" cannot be unpacked"},
      {one_member("menu1.ans", std::string((1 << 20) + 1, 'x')),
       "member \"menu1.ans\" is larger than 1024 KB; no packet screen is that large"},
      {one_member("../../.profile", "x"),
       "member name \"../../.profile\" is unsafe (a path out of the packet); not shown"},
      {one_member("host\x1b[2J.ans", "x"),
       "member name \"host\\x1B[2J.ans\" is unsafe (a path out of the packet); not shown"},
  };
  int number = 0;
  for (const auto& [bytes, message] : cases) {
    const std::string name = "BAD" + std::to_string(++number) + ".dnr";
    test_support::WriteFile(packets->Path(name), bytes);
    EXPECT_EQ(OpenBad(packets->Path(name)), name + ": " + message);
    EXPECT_EQ(browser->Evaluate("document.body.dataset.page"), "");
  }
  for (const e2e::RefusedPacket& packet : e2e::PacketsTheRulesRefuse()) {
    const std::string name = "BAD" + std::to_string(++number) + ".dnr";
    test_support::WriteFile(packets->Path(name), packet.bytes);
    EXPECT_EQ(OpenBad(packets->Path(name)), name + ": " + packet.message) << packet.label;
    EXPECT_EQ(browser->Evaluate("document.body.dataset.page"), "") << packet.label;
  }
  // A good packet still opens after them.
  EXPECT_TRUE(Open(packets->Packet("ROSA.dnr")));
}

TEST_F(DnrviewPageTest, ThePageAsksForNothingOutsideItself) {
  // Everything is inline and the page's policy forbids any request.
  const std::string page = test_support::ReadFile(DNRVIEW_PAGE);
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  for (const char* outside : {"src=\"", "href=\"", "http:", "https:", "fetch(", "XMLHttpRequest", "import("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  ASSERT_TRUE(Open(packets->Packet("ROSA.dnr")));
  EXPECT_EQ(browser->Evaluate("String(performance.getEntriesByType('resource').length)"), "0");
}

// ---- A packet downloaded from the door with rz ---------------------------

// Runs rz in the directory on the caller's end of the line, as a terminal
// program does for a ZModem download, relaying both ways until rz ends on
// its own; rz's exit code. What the door sends after that is left for the
// harness to read.
int ReceiveWithRz(const DoorProcess& door, const std::string& directory) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  const pid_t receiver = fork();
  if (receiver == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    execlp("rz", "rz", "-q", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  const int caller = door.CallerDescriptor();
  int status = 0;
  for (int idle = 0; idle < 30000 && waitpid(receiver, &status, WNOHANG) == 0;) {
    pollfd sides[2] = {{caller, POLLIN, 0}, {ends[0], POLLIN, 0}};
    if (poll(sides, 2, 20) <= 0) {
      idle += 20;
      continue;
    }
    char buffer[4096];
    if (sides[0].revents & POLLIN) {
      const ssize_t got = read(caller, buffer, sizeof buffer);
      if (got > 0) send(ends[0], buffer, static_cast<size_t>(got), MSG_NOSIGNAL);
    }
    if (sides[1].revents & POLLIN) {
      const ssize_t got = read(ends[0], buffer, sizeof buffer);
      for (ssize_t sent = 0; got > 0 && sent < got;) {
        const ssize_t wrote = write(caller, buffer + sent, static_cast<size_t>(got - sent));
        if (wrote > 0) sent += wrote;
        else usleep(1000);
      }
    }
  }
  close(ends[0]);
  if (waitpid(receiver, &status, WNOHANG) == 0) {
    kill(receiver, SIGKILL);
    waitpid(receiver, &status, 0);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DnrviewPageTest, APacketDownloadedFromTheDoorOpensInBothViewers) {
  const std::string received = packets->Path("received");
  ASSERT_EQ(e2e::Shell("mkdir -p '" + received + "'"), 0);
  {
    const char* path = std::getenv("PATH");
    DoorProcess door(packets->Door(), {"-B", "38400", "-P", "0"},
                     {std::string("PATH=") + DINORO_STANDIN_PATH ":" + (path != nullptr ? path : "")});
    ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
    ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
    ASSERT_TRUE(door.Press("L", kPickerTitle));
    ASSERT_TRUE(door.Press("\r", kMainScreenEnd));  // the first restaurant: Mama Rosa's
    ASSERT_TRUE(door.Press("D", kProtocolQuestion));
    ASSERT_TRUE(door.Press("Z", kZmodemRequest));
    const size_t mark = door.Mark();
    EXPECT_EQ(ReceiveWithRz(door, received), 0);
    EXPECT_TRUE(door.WaitForBytes(kTransferDone, mark));
    ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
    ASSERT_TRUE(door.Press("q", kReturningToBbs));
    EXPECT_EQ(door.WaitForExit(), 0);
  }
  const std::string packet = received + "/ROSA.dnr";
  ASSERT_TRUE(test_support::EntryExists(packet));

  // In the terminal viewer: the summary from the door's temp.dat, then the ad.
  DoorProcess viewer(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), {packet},
                     {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"});
  viewer.RenderAsUtf8();
  ASSERT_TRUE(viewer.WaitForBytes("Esc quit    "));
  EXPECT_TRUE(viewer.RowText(3).starts_with("\xBA   Mama Rosa's Trattoria")) << viewer.RowText(3);
  EXPECT_TRUE(viewer.RowText(7).starts_with("\xBA   Food Type:        Italian")) << viewer.RowText(7);
  ASSERT_TRUE(viewer.Press("1", "Esc quit    "));
  const toolkit::ScreenModel door_ad = e2e::DoorRendering(packets->Screen(0));
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) EXPECT_EQ(viewer.RowText(row), door_ad.RowText(row)) << row;
  viewer.Send("q");
  EXPECT_EQ(viewer.WaitForExit(), 0);

  // In the browser viewer: the same summary and screens.
  ASSERT_TRUE(Open(packet));
  ExpectRosaSummary(CellRows(*browser));
  ASSERT_TRUE(Press("1", "1"));
  ExpectDoorRendering(0);
}

}  // namespace
