// The protocol driver's stand-in in bin/: DSZ keeps its paths inside the
// current directory, reports a send only when lrzsz completed it, and
// prints nothing. (The archivers' tests are in tests/standins/.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/spawn.hpp"
#include "tests/support/processes.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using test_support::CurrentDirectoryScope;
using test_support::EntryExists;
using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WriteFile;

const std::string kBin = std::string(DINORO_SOURCE_DIR) + "/bin/";

using ToolRun = test_support::ProgramRun;

// Runs the program (a stand-in by its name in bin/, or a tool along PATH)
// in the directory, with /dev/null as input.
ToolRun RunIn(const std::string& directory, const std::vector<std::string>& words) {
  const std::string program = EntryExists(kBin + words[0]) ? kBin + words[0] : words[0];
  return test_support::RunProgramIn(directory, program, words);
}

// A door directory with the packet folder and node 3's work directory.
class DoorDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"packet", "temp", "temp/3", "source", "source/sub"}) {
      mkdir((door / folder).c_str(), 0777);
    }
  }
  TempDirectory door;
};

TEST_F(DoorDirectoryTest, DszRefusesBadArgumentsWithoutSending) {
  WriteFile(door / "PIZZA.dnr", "packet");
  WriteFile(door / "temp/3/x.dnr", "packet");
  struct Row {
    std::vector<std::string> words;
    int exit_code;
  };
  const Row rows[] = {
      {{"DSZ", "port", "1", "restrict", "sz", "../PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "sz", "temp\\..\\..\\PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "sz", door / "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "sz", door / "PIZZA.dnr"}, 2},  // kept inside even without the word
      {{"DSZ", "port", "0", "restrict", "sz", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "100", "restrict", "sz", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "x", "restrict", "sz", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "rz", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "sz", "-k", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "sx", "-e", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "sb", "-e", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "sz"}, 2},
      {{"DSZ", "port", "1", "restrict", "sx", "PIZZA.dnr", "PIZZA.dnr"}, 2},
      {{"DSZ", "port", "1", "restrict", "sz", "MISSING.dnr"}, 1},
  };
  for (const Row& row : rows) {
    ToolRun run = RunIn(door.path(), row.words);
    EXPECT_EQ(run.exit_code, row.exit_code) << row.words.back() << " (" << row.words[2] << ")";
    EXPECT_EQ(run.output, "");
  }
}

TEST_F(DoorDirectoryTest, DszFailsWhenNoReceiverAnswers) {
  WriteFile(door / "PIZZA.dnr", "packet");
  for (const char* command : {"sz", "sb", "sx"}) {
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    close(line[1]);  // the caller has gone
    const char* const arguments[] = {"DSZ", "port", "1", "restrict", command, "PIZZA.dnr", nullptr};
    CurrentDirectoryScope inside(door.path());
    int exit_code =
        platform::Spawn((kBin + "DSZ").c_str(), arguments, nullptr, platform::ChildHandles{line[0], line[0], -1});
    close(line[0]);
    EXPECT_NE(exit_code, 0) << command;
    EXPECT_NE(exit_code, -1) << command;
  }
}

enum class Arrival { kBytes, kEndOfFile, kDeadline };

// Reads what arrives on the descriptor until the bytes have come (none
// given: until end of file), end of file or the deadline.
Arrival ReadUntil(int descriptor, const std::string& bytes, std::string* received) {
  for (int waited = 0; waited < 10000; waited += 20) {
    if (!bytes.empty() && received->find(bytes) != std::string::npos) return Arrival::kBytes;
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, 20) <= 0) continue;
    char buffer[4096];
    ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count <= 0) return Arrival::kEndOfFile;
    received->append(buffer, static_cast<size_t>(count));
  }
  return Arrival::kDeadline;
}

TEST_F(DoorDirectoryTest, DszPassesAHostsSignalOnAndLeavesNothingOnTheLine) {
  WriteFile(door / "PIZZA.dnr", "packet");
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  pid_t driver = fork();
  if (driver == 0) {
    if (chdir(door.path().c_str()) != 0) _exit(126);
    dup2(line[1], 0);
    dup2(line[1], 1);
    execl((kBin + "DSZ").c_str(), "DSZ", "port", "1", "restrict", "sz", "PIZZA.dnr", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(line[1]);
  std::string received;
  ASSERT_EQ(ReadUntil(line[0],
                      "**\x18"
                      "B00",
                      &received),
            Arrival::kBytes)
      << "the sender runs and asks for a receiver";
  kill(driver, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(driver, &status, 0), driver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
  // End of file once the sender and both relays have let go of the line.
  EXPECT_EQ(ReadUntil(line[0], "", &received), Arrival::kEndOfFile);
  close(line[0]);
}

// Starts the receiving program in the directory on one end of the line.
pid_t StartReceiver(const std::string& directory, int line, const std::vector<std::string>& words) {
  pid_t receiver = fork();
  if (receiver == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(line, 0);
    dup2(line, 1);
    int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, 2);
    std::vector<char*> arguments;
    for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  return receiver;
}

TEST_F(DoorDirectoryTest, DszSendsTheFileToARealReceiver) {
  std::string packet;
  for (int i = 0; i < 70000; ++i) packet += static_cast<char>((i * 7919 + i / 251) & 0xFF);
  WriteFile(door / "temp/3/PIZZA.dnr", packet);
  struct Row {
    std::vector<std::string> send;
    std::vector<std::string> receive;
    bool padded;  // XModem fills the last block with byte 26
  };
  const Row rows[] = {
      {{"sz"}, {"rz", "-q"}, false},
      {{"sz", "-e"}, {"rz", "-q"}, false},
      {{"sb"}, {"rb", "-q"}, false},
      {{"sx", "-k"}, {"rx", "-q", "PIZZA.dnr"}, true},
      {{"sx"}, {"rx", "-q", "-c", "PIZZA.dnr"}, true},
  };
  for (const Row& row : rows) {
    TempDirectory caller;
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    pid_t receiver = StartReceiver(caller.path(), line[1], row.receive);
    close(line[1]);
    std::vector<std::string> words = {"DSZ", "port", "1", "restrict"};
    words.insert(words.end(), row.send.begin(), row.send.end());
    words.push_back("PIZZA.dnr");
    std::vector<const char*> arguments;
    for (const std::string& word : words) arguments.push_back(word.c_str());
    arguments.push_back(nullptr);
    int exit_code;
    {
      CurrentDirectoryScope inside(door / "temp/3");
      exit_code = platform::Spawn((kBin + "DSZ").c_str(), arguments.data(), nullptr,
                                  platform::ChildHandles{line[0], line[0], -1});
    }
    close(line[0]);
    int status = 0;
    waitpid(receiver, &status, 0);
    EXPECT_EQ(exit_code, 0) << row.send[0];
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.receive[0];
    std::string received = ReadFile(caller / "PIZZA.dnr");
    if (row.padded) {
      ASSERT_GE(received.size(), packet.size()) << row.send.back();
      EXPECT_EQ(received.substr(0, packet.size()), packet) << row.send.back();
      EXPECT_EQ(received.substr(packet.size()), std::string(received.size() - packet.size(), '\x1a'));
    } else {
      EXPECT_EQ(received, packet) << row.send[0];
    }
  }
}

}  // namespace

namespace {

// Copies what the line's far side (a pseudo-terminal's master) gives to the
// receiver's socket until the line closes.
void RelayToReceiver(int master, int receiver_side) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) return;
    if (write(receiver_side, buffer, static_cast<size_t>(count)) != count) return;
  }
}

TEST_F(DoorDirectoryTest, DszWithEveryControlCharacterEscapedPassesALineThatTurnsLfIntoCrLf) {
  std::string packet;
  for (int i = 0; i < 70000; ++i) packet += static_cast<char>((i * 7919 + i / 251) & 0xFF);
  ASSERT_NE(packet.find('\n'), std::string::npos);
  WriteFile(door / "temp/3/PIZZA.dnr", packet);
  // The sender's output goes through a terminal whose line discipline turns
  // every LF into CR LF (OPOST ONLCR), as a host rewriting line ends does;
  // its input comes straight from the receiver.
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios settings{};
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  cfmakeraw(&settings);
  settings.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  TempDirectory caller;
  pid_t receiver = StartReceiver(caller.path(), line[1], {"rz", "-q"});
  std::thread relay(RelayToReceiver, master, line[0]);
  const char* const arguments[] = {"DSZ", "port", "1", "restrict", "sz", "-e", "PIZZA.dnr", nullptr};
  int exit_code;
  {
    CurrentDirectoryScope inside(door / "temp/3");
    exit_code = platform::Spawn((kBin + "DSZ").c_str(), arguments, nullptr, platform::ChildHandles{line[0], slave, -1});
  }
  close(slave);  // the relay reads the last bytes, then the line's end
  relay.join();
  close(master);
  int status = 0;
  waitpid(receiver, &status, 0);
  close(line[0]);
  close(line[1]);
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string received = ReadFile(caller / "PIZZA.dnr");
  EXPECT_EQ(received.size(), packet.size());
  EXPECT_TRUE(received == packet) << "the packet arrives byte for byte";
}

}  // namespace
