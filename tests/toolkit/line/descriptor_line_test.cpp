// The line over a handed-over descriptor: telnet handling on a socket pair
// byte by byte (the offers, the replies, 255 doubled and CR NUL by what is
// agreed; commands and NVT line ends taken out of input, also when split
// across writes), the same without telnet handling, the relay a protocol
// driver talks through, the state it hands back and the descriptors it
// holds, hang-up, and a terminal put raw and back.
#include "toolkit/line/descriptor_line.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The door's offers: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY, DO
// BINARY, then DO TIMING-MARK.
const std::string kOffers = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x06"s;
// A client's answers agreeing to all of them.
const std::string kAllAgreed = "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00"s;

class DescriptorLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0); }
  void TearDown() override {
    close(pair[0]);
    close(pair[1]);
  }
  int door() const { return pair[0]; }
  int caller() const { return pair[1]; }

  // What arrives at the descriptor within a short wait for the first byte.
  static std::string Received(int descriptor) {
    std::string got;
    char buffer[256];
    pollfd ready{descriptor, POLLIN, 0};
    while (poll(&ready, 1, got.empty() ? 2000 : 50) > 0) {
      ssize_t count = read(descriptor, buffer, sizeof buffer);
      if (count <= 0) break;
      got.append(buffer, static_cast<size_t>(count));
    }
    return got;
  }
  static void Put(int descriptor, const std::string& bytes) {
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the line reads now.
  static std::string ReadLine(toolkit::Line& line) {
    uint8_t buffer[256];
    int count = line.Read(buffer, sizeof buffer, 1000);
    return count > 0 ? std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(count)) : std::string();
  }

  int pair[2] = {-1, -1};
};

TEST(RestOfCutPair, AWriteCutInsideAnEscapedPairIsEndedWithItsSecondByte) {
  const struct {
    std::string escaped;
    size_t taken;
    std::string rest;
  } cases[] = {
      {"ab\xff\xff"
       "cd"s,
       3, "\xff"},  // inside a doubled 255
      {"ab\xff\xff"
       "cd"s,
       4, ""},  // after it
      {"\xff\xff\xff\xff"
       "c"s,
       3, "\xff"},  // inside the second of two
      {"\xff\xff\xff\xff"
       "c"s,
       2, ""},                 // between them
      {"a\r\0b"s, 2, "\0"s},   // inside CR NUL
      {"a\r\nb"s, 2, "\n"},    // inside CR LF
      {"a\r\0b"s, 3, ""},      // after it
      {"abc"s, 0, ""},         // nothing taken
      {"ab\xff\xff"s, 4, ""},  // all taken
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::RestOfCutPair(c.escaped, c.taken), c.rest) << c.taken << " of " << c.escaped.size();
  }
}

TEST_F(DescriptorLineTest, TelnetHandlingOffersOptionsAndEscapesByWhatIsAgreed) {
  auto line = toolkit::OpenDescriptorLine(door(), door(), true);
  const std::string screen = "\x1b[1m\xff\xdb\r\n\xff";
  ASSERT_TRUE(line->Write(reinterpret_cast<const uint8_t*>(screen.data()), screen.size()));
  EXPECT_EQ(Received(caller()), kOffers + "\x1b[1m\xff\xff\xdb\r\0\n\xff\xff"s) << "CR NUL until binary is agreed";

  // WILL ECHO, a window-size subnegotiation cut in the middle, CR NUL and a doubled 255.
  Put(caller(),
      "a\xff\xfb\x01"
      "b\xff\xfa\x1f\x00"s);
  EXPECT_EQ(ReadLine(*line), "ab");
  EXPECT_EQ(Received(caller()), "\xff\xfe\x01") << "the client's echo is refused";
  Put(caller(),
      "\x50\x00\x19\xff\xf0"
      "c\r\0d\xff\xff"s);
  EXPECT_EQ(ReadLine(*line), "c\rd\xff");

  // Once the client agrees to binary, a CR goes out as it is.
  Put(caller(), kAllAgreed + "e");
  EXPECT_EQ(ReadLine(*line), "e");
  ASSERT_TRUE(line->Write(reinterpret_cast<const uint8_t*>(screen.data()), screen.size()));
  EXPECT_EQ(Received(caller()), "\x1b[1m\xff\xff\xdb\r\n\xff\xff") << "no reply to the answers; CR bare";
  Put(caller(), "f\r\0g"s);
  EXPECT_EQ(ReadLine(*line), "f\r\0g"s) << "binary both ways";
}

TEST_F(DescriptorLineTest, TheFirstScreenWaitsForTheClientsAnswersAndKeepsKeysTypedMeanwhile) {
  const struct {
    const char* name;
    std::string client_sends;  // before the door's line opens
    std::string screen_sent;   // how "\r\n" then goes out
    std::string keys;
  } cases[] = {
      {"answers, keys among them, then the timing mark", kAllAgreed + "k\xff\xfc\x06m"s, "\r\n", "km"},
      {"a caller that never answers: the line waits a second", "ab", "\r\0\n"s, "ab"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Put(caller(), c.client_sends);
    auto line = toolkit::OpenDescriptorLine(door(), door(), true);
    ASSERT_TRUE(line->Write(reinterpret_cast<const uint8_t*>("\r\n"), 2));
    EXPECT_EQ(Received(caller()), kOffers + c.screen_sent) << c.name;
    EXPECT_EQ(ReadLine(*line), c.keys) << c.name;
  }
}

TEST_F(DescriptorLineTest, WithoutTelnetHandlingEveryByteGoesThrough) {
  auto line = toolkit::OpenDescriptorLine(door(), door(), false);
  const std::string bytes("\xff\xfb\x01\r\0", 5);
  ASSERT_TRUE(line->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(Received(caller()), bytes);
  Put(caller(), bytes);
  EXPECT_EQ(ReadLine(*line), bytes);
}

TEST_F(DescriptorLineTest, TheProtocolDriverTalksThroughARelayThatDoesTheTelnetWork) {
  auto line = toolkit::OpenDescriptorLine(door(), door(), true);
  EXPECT_EQ(Received(caller()), kOffers);
  EXPECT_EQ(line->ChildDescriptor(), door()) << "before the driver starts";
  line->Release();
  line->BeginChildTalk();
  const int child = line->ChildDescriptor();
  ASSERT_GE(child, 0);
  ASSERT_NE(child, door());
  Put(child, "Z\xff*\r");
  EXPECT_EQ(Received(caller()), "Z\xff\xff*\r\0"s) << "the door's binary is not agreed yet";
  // The relay answers the client: the door's binary agreed (no reply), the
  // client's window size refused.
  Put(caller(), "\xff\xfd\x00\xff\xfb\x1f"s);
  EXPECT_EQ(Received(caller()), "\xff\xfe\x1f");
  Put(child, "Z\r");
  EXPECT_EQ(Received(caller()), "Z\r") << "binary now";
  Put(caller(), "\xff\xfd\x03q\xff\xff\r");
  Put(caller(), "\0r"s);
  EXPECT_EQ(Received(child), "q\xff\rr") << "the client's side is still NVT";
  // A request cut after its IAC: the relay takes the IAC, the door the rest.
  Put(caller(), "x\xff");
  EXPECT_EQ(Received(child), "x");
  line->Reacquire();  // returns once the relay has gone
  EXPECT_EQ(line->ChildDescriptor(), door());
  Put(caller(), "\xfb\x18k");
  EXPECT_EQ(ReadLine(*line), "k");
  EXPECT_EQ(Received(caller()), "\xff\xfe\x18") << "the door goes on from the relay's state";
  ASSERT_TRUE(line->Write(reinterpret_cast<const uint8_t*>("\r"), 1));
  EXPECT_EQ(Received(caller()), "\r") << "with the binary agreed while the relay ran";
}

// The children of this process, from /proc.
std::vector<pid_t> ChildrenOfThisProcess() {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::FILE* stat = std::fopen((entry.path() / "stat").c_str(), "r");
    if (stat == nullptr) continue;
    int parent = 0;
    // pid (comm) state ppid: the name may hold spaces, so the fields after its ')' are read.
    char line[512] = {};
    if (std::fgets(line, sizeof line, stat) != nullptr) {
      const char* after = std::strrchr(line, ')');
      if (after != nullptr) std::sscanf(after + 1, " %*c %d", &parent);
    }
    std::fclose(stat);
    if (parent == getpid()) children.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return children;
}

// What the process's descriptors lead to (their /proc links).
std::vector<std::string> DescriptorTargets(pid_t process) {
  std::vector<std::string> targets;
  const std::string directory = "/proc/" + std::to_string(process) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::error_code error;
    targets.push_back(std::filesystem::read_symlink(entry.path(), error).string());
  }
  return targets;
}

TEST_F(DescriptorLineTest, TheRelayHoldsTheLineAndItsOwnEndsAndNoOtherDescriptorOfTheDoor) {
  int unrelated[2];
  ASSERT_EQ(pipe(unrelated), 0);  // not close-on-exec: the relay never execs anyway
  const std::string unrelated_pipe = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(unrelated[0]));
  auto line = toolkit::OpenDescriptorLine(door(), door(), true);
  EXPECT_EQ(Received(caller()), kOffers);
  const std::vector<pid_t> before = ChildrenOfThisProcess();
  line->BeginChildTalk();
  // A byte through the relay: it runs, so its descriptors are as it keeps them.
  Put(line->ChildDescriptor(), "Z");
  EXPECT_EQ(Received(caller()), "Z");
  std::vector<pid_t> children = ChildrenOfThisProcess();
  std::erase_if(children, [&](pid_t child) { return std::find(before.begin(), before.end(), child) != before.end(); });
  ASSERT_EQ(children.size(), 1u) << "the relay";
  const std::vector<std::string> held = DescriptorTargets(children[0]);
  for (const std::string& target : held) EXPECT_NE(target, unrelated_pipe);
  // Its standard handles, the line, its side of the pair and the door pipe's reading end.
  EXPECT_LE(held.size(), 6u);
  line->Reacquire();
  EXPECT_EQ(ChildrenOfThisProcess(), before) << "the relay reaped";
  close(unrelated[0]);
  close(unrelated[1]);
}

TEST_F(DescriptorLineTest, AfterATransferInputIsDroppedUntilTheLineIsQuiet) {
  auto line = toolkit::OpenDescriptorLine(door(), door(), false);
  // A receiver's last bytes: some at once, more a little later.
  pid_t receiver = fork();
  if (receiver == 0) {
    Put(caller(), "OO");
    usleep(100 * 1000);
    Put(caller(), "\r\x18");
    _exit(0);
  }
  line->DiscardInput(500, 3000);
  waitpid(receiver, nullptr, 0);
  Put(caller(), "k");
  EXPECT_EQ(ReadLine(*line), "k");
}

TEST_F(DescriptorLineTest, HangingUpShutsTheSocketDown) {
  auto line = toolkit::OpenDescriptorLine(door(), door(), false);
  line->Drain(10000);
  line->HangUp();
  char byte;
  EXPECT_EQ(read(caller(), &byte, 1), 0) << "the caller's side sees the end";
  uint8_t buffer[8];
  EXPECT_EQ(line->Read(buffer, sizeof buffer, 1000), -1) << "and so does the door";
}

TEST_F(DescriptorLineTest, TheCallerLeavingIsCarrierLoss) {
  signal(SIGPIPE, SIG_IGN);  // as the door has it: a write to a closed socket fails
  auto line = toolkit::OpenDescriptorLine(door(), door(), true);
  close(pair[1]);
  pair[1] = -1;
  uint8_t buffer[8];
  EXPECT_EQ(line->Read(buffer, sizeof buffer, 1000), -1);
  EXPECT_FALSE(line->Write(buffer, 1));
}

TEST(DescriptorLineTerminal, ATerminalIsPutRawAndBackAsItWasFound) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    auto line = toolkit::OpenDescriptorLine(slave, slave, false);
    termios raw{};
    tcgetattr(slave, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u) << "no newline translation on output";
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    ASSERT_EQ(write(master, "x", 1), 1);
    uint8_t key = 0;
    EXPECT_EQ(line->Read(&key, 1, 1000), 1) << "a single key arrives without Enter";
    line->Restore();
  }
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(master);
  close(slave);
}

}  // namespace
