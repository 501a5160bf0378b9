// Downloads as a remote caller receives them: the door on a pseudo-terminal
// packs the picked restaurant's packet (its five screens and temp.dat) and
// sends it with the protocol the caller chose; a real lrzsz receiver on the
// caller's end of the line takes it, and the archive it received is listed.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/support/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorFolder;
using e2e::DoorProcess;

constexpr char kMainScreenEnd[] = "\x1b[32mHelp";
constexpr char kBeginTransfer[] = "Begin your transfer now, or press [Ctrl]-[X] several times to abort.\n\r";
constexpr char kZmodemRequest[] = "**\x18" "B00";

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The name and state of a process and its parent, from /proc.
bool ProcessStatus(pid_t process, std::string* name, char* state, pid_t* parent) {
  // Read with plain calls: the process may end while it is read, and a
  // stream would throw on that read error.
  int descriptor = open(("/proc/" + std::to_string(process) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  char buffer[512];
  ssize_t count = read(descriptor, buffer, sizeof buffer - 1);
  close(descriptor);
  if (count <= 0) return false;
  std::string text(buffer, static_cast<size_t>(count));
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 >= text.size()) return false;
  *name = text.substr(open + 1, close - open - 1);
  *state = text[close + 2];
  *parent = static_cast<pid_t>(std::atol(text.c_str() + close + 4));
  return true;
}

bool DescendsFrom(pid_t process, pid_t ancestor) {
  for (int depth = 0; depth < 8 && process > 1; ++depth) {
    std::string name;
    char state = 0;
    if (!ProcessStatus(process, &name, &state, &process)) return false;
    if (process == ancestor) return true;
  }
  return false;
}

// The door's sender (sz, sx or sb), once it runs; with listening, once it
// also sleeps waiting for the receiver (an XModem or YModem receiver's first
// request would otherwise be flushed away by the sender's start). -1 at the
// deadline.
pid_t FindSender(const DoorProcess& door, const char* sender, bool listening) {
  for (int waited = 0; waited < e2e::kDefaultDeadlineMs; waited += 10) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      pid_t process = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
      std::string name;
      char state = 0;
      pid_t parent = 0;
      if (process > 0 && ProcessStatus(process, &name, &state, &parent) && name == sender &&
          (!listening || state == 'S') && DescendsFrom(process, door.pid())) {
        return process;
      }
    }
    usleep(10000);
  }
  return -1;
}

bool Running(pid_t process) {
  std::string name;
  char state = 0;
  pid_t parent = 0;
  return ProcessStatus(process, &name, &state, &parent) && state != 'Z';
}

// Moves what is waiting on one descriptor to the other.
bool Forward(int from, int to) {
  char buffer[4096];
  ssize_t count = read(from, buffer, sizeof buffer);
  if (count <= 0) return false;
  for (ssize_t sent = 0; sent < count;) {
    ssize_t wrote = write(to, buffer + sent, static_cast<size_t>(count - sent));
    if (wrote > 0) {
      sent += wrote;
    } else if (wrote < 0 && errno == EAGAIN) {
      usleep(1000);
    } else {
      return false;
    }
  }
  return true;
}

// Runs the receiver in the directory, as the caller's terminal program does,
// relaying between it and the caller's end of the line for as long as the
// door's sender runs. What the door sends after that is left for the
// harness to read (a receiver still waiting for its last bytes would
// otherwise take the door's next screen). The receiver's exit code.
int Receive(const DoorProcess& door, pid_t sender, const std::string& directory,
            const std::vector<std::string>& command) {
  int ends[2];
  if (sender < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  pid_t receiver = fork();
  if (receiver == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  const int caller = door.CallerDescriptor();
  while (Running(sender)) {
    pollfd sides[2] = {{caller, POLLIN, 0}, {ends[0], POLLIN, 0}};
    if (poll(sides, 2, 20) <= 0) continue;
    if ((sides[0].revents & POLLIN) && !Forward(caller, ends[0])) break;
    if ((sides[1].revents & POLLIN) && !Forward(ends[0], caller)) break;
  }
  // The sender's last bytes are waiting already; the door sends nothing
  // more before the line has been quiet for a while.
  for (pollfd side{caller, POLLIN, 0}; poll(&side, 1, 0) > 0 && Forward(caller, ends[0]);) {
  }
  // lrzsz's ZModem sender on a terminal ends without the "OO" that closes
  // the session, and rz would wait for it for a long time: the caller's side
  // supplies it, as a terminal program that has its file does. Receivers of
  // the other protocols have ended already and take nothing.
  send(ends[0], "OO", 2, MSG_NOSIGNAL);
  // What the receiver still has to say goes nowhere.
  for (int waited = 0; waited < 10000 && waitpid(receiver, nullptr, WNOHANG) == 0; waited += 20) {
    pollfd side{ends[0], POLLIN, 0};
    if (poll(&side, 1, 20) > 0) {
      char drop[4096];
      if (read(ends[0], drop, sizeof drop) <= 0) break;
    }
  }
  close(ends[0]);
  int status = 0;
  waitpid(receiver, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names an archive lists, one per line, sorted.
std::string ListedNames(const std::string& archive) {
  test_support::TempDirectory out;
  Shell("unzip -Z1 '" + archive + "' 2>/dev/null | sort > '" + out.path() + "/names'");
  return test_support::ReadFile(out / "names");
}

struct ProtocolCase {
  const char* key;
  std::vector<std::string> receiver;
  const char* sender;
  bool announces;  // ZModem's sender announces itself; the others wait for the receiver
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA")});
    ASSERT_TRUE(folder.WritePacket("PIZZA"));
    const char* path = std::getenv("PATH");
    door = std::make_unique<DoorProcess>(
        folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0"},
        std::vector<std::string>{std::string("PATH=") + DINORO_SOURCE_DIR "/bin:" + (path != nullptr ? path : "")});
    ASSERT_TRUE(door->WaitForBytes("[ENTER]"));
    Press("\r", kMainScreenEnd);
    Press("L", "Please Pick One");
    Press("\r", kMainScreenEnd);
  }

  void Press(const std::string& keys, const std::string& awaited) {
    const size_t mark = door->Mark();
    door->Send(keys);
    ASSERT_TRUE(door->WaitForBytes(awaited, mark)) << "after " << keys;
  }

  // Downloads the packet with the protocol; the receiver's exit code.
  int DownloadPacket(const ProtocolCase& protocol) {
    Press("D", "Please select a protocol: ");
    Press(protocol.key, protocol.announces ? kZmodemRequest : kBeginTransfer);
    pid_t sender = FindSender(*door, protocol.sender, !protocol.announces);
    EXPECT_GT(sender, 0);
    return Receive(*door, sender, received.path(), protocol.receiver);
  }

  DoorFolder folder;
  std::unique_ptr<DoorProcess> door;
  test_support::TempDirectory received;
};

TEST_F(DownloadTest, ThePacketArrivesWithItsScreensAndSummary) {
  const ProtocolCase protocols[] = {
      {"z", {"rz", "-q"}, "sz", true},
      {"X", {"rx", "-q", "-c", "PIZZA.dnr"}, "sx", false},
      {"Y", {"rb", "-q"}, "sb", false},
  };
  for (const ProtocolCase& protocol : protocols) {
    SCOPED_TRACE(protocol.key);
    fs::remove(received / "PIZZA.dnr");
    const size_t mark = door->Mark();
    EXPECT_EQ(DownloadPacket(protocol), 0);
    ASSERT_TRUE(door->WaitForBytes("File transfer successful.\n\r", mark)) << testing::PrintToString(door->OutputSince(mark));
    std::string archive = test_support::ReadFile(received / "PIZZA.dnr");
    // XModem pads the last block with byte 26; a zip archive ends in its
    // comment length, two zero bytes.
    while (!archive.empty() && archive.back() == '\x1a') archive.pop_back();
    EXPECT_EQ(archive, test_support::ReadFile(folder.Path("temp/1/PIZZA.dnr")));
    test_support::WriteFile(received / "listed.dnr", archive);
    EXPECT_EQ(ListedNames(received / "listed.dnr"), "host.ans\nmap.ans\nmenu1.ans\nmenu2.ans\nrestad.ans\ntemp.dat\n");
    Press("\r", kMainScreenEnd);
  }
  Press("q", "Returning to BBS, please wait...");
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(DownloadTest, TheViewerArrivesTheSameWay) {
  ASSERT_EQ(Shell("cd '" + folder.path() + "' && cp packet/PIZZA.dnr dnrview.zip"), 0);
  Press("O", "Please select a protocol: ");
  Press("Z", kZmodemRequest);
  EXPECT_EQ(Receive(*door, FindSender(*door, "sz", false), received.path(), {"rz", "-q"}), 0);
  EXPECT_TRUE(door->WaitForBytes("File transfer successful.\n\r"));
  EXPECT_EQ(test_support::ReadFile(received / "dnrview.zip"), test_support::ReadFile(folder.Path("dnrview.zip")));
}

}  // namespace
