// DSZ, the protocol driver: it keeps its paths inside the current
// directory, refuses what it cannot send, relays real lrzsz receivers'
// transfers to the end, passes a host's signal on, and ends a transfer in
// which nothing moves for the idle limit. It prints nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/spawn.hpp"
#include "tests/support/processes.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using test_support::CurrentDirectoryScope;
using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WriteFile;

struct DriverRun {
  int exit_code;
  std::string output;  // standard output and error together
};

// Runs DSZ with the words after its name in the directory, with /dev/null
// as input.
DriverRun RunDsz(const std::string& directory, const std::vector<std::string>& words) {
  TempDirectory scratch;
  int output = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<const char*> arguments = {"DSZ"};
  for (const std::string& word : words) arguments.push_back(word.c_str());
  arguments.push_back(nullptr);
  CurrentDirectoryScope inside(directory);
  int exit_code = platform::Spawn(DSZ_PROGRAM, arguments.data(), nullptr, platform::ChildHandles{-1, output, output});
  close(output);
  return DriverRun{exit_code, ReadFile(scratch / "out")};
}

class DszTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"temp", "temp/3"}) mkdir((door / folder).c_str(), 0777);
  }
  TempDirectory door;
};

TEST_F(DszTest, RefusesBadArgumentsWithoutSending) {
  WriteFile(door / "PIZZA.dnr", "packet");
  WriteFile(door / "temp/3/x.dnr", "packet");
  mkdir((door / "folder.dnr").c_str(), 0777);
  struct Row {
    std::vector<std::string> words;
    int exit_code;
  };
  const Row rows[] = {
      {{"port", "1", "restrict", "sz", "../PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sz", "temp\\..\\..\\PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sz", door / "PIZZA.dnr"}, 2},
      {{"port", "1", "sz", door / "PIZZA.dnr"}, 2},  // kept inside even without the word
      {{"port", "1", "restrict", "sz", "C:PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sz", ""}, 2},
      {{"port", "0", "restrict", "sz", "PIZZA.dnr"}, 2},
      {{"port", "100", "restrict", "sz", "PIZZA.dnr"}, 2},
      {{"port", "x", "restrict", "sz", "PIZZA.dnr"}, 2},
      {{"port"}, 2},
      {{"port", "1", "restrict"}, 2},
      {{"port", "1", "restrict", "rz", "PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sz", "-k", "PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sx", "-e", "PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sb", "-e", "PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sz", "-x", "PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sz"}, 2},
      {{"port", "1", "restrict", "sz", "-e"}, 2},
      {{"port", "1", "restrict", "sx", "PIZZA.dnr", "PIZZA.dnr"}, 2},
      {{"port", "1", "restrict", "sz", "MISSING.dnr"}, 1},
      {{"port", "1", "restrict", "sz", "-e", "MISSING.dnr"}, 1},
      {{"port", "1", "restrict", "sb", "PIZZA.dnr", "MISSING.dnr"}, 1},
      {{"port", "1", "restrict", "sz", "folder.dnr"}, 1},
  };
  for (const Row& row : rows) {
    for (const char* verbose : {"", "1"}) {
      setenv("DINORO_VERBOSE", verbose, 1);
      DriverRun run = RunDsz(door.path(), row.words);
      unsetenv("DINORO_VERBOSE");
      const std::string label = testing::PrintToString(row.words) + (*verbose ? " verbose" : "");
      EXPECT_EQ(run.exit_code, row.exit_code) << label;
      if (*verbose) {
        EXPECT_EQ(run.output.rfind("DSZ: ", 0), 0u) << label << ": " << run.output;
        EXPECT_EQ(run.output.back(), '\n') << label;
      } else {
        EXPECT_EQ(run.output, "") << label;
      }
    }
  }
}

TEST_F(DszTest, FailsWhenNoReceiverAnswers) {
  WriteFile(door / "PIZZA.dnr", "packet");
  for (const char* command : {"sz", "sb", "sx"}) {
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    close(line[1]);  // the caller has gone
    const char* const arguments[] = {"DSZ", "port", "1", "restrict", command, "PIZZA.dnr", nullptr};
    CurrentDirectoryScope inside(door.path());
    int exit_code = platform::Spawn(DSZ_PROGRAM, arguments, nullptr, platform::ChildHandles{line[0], line[0], -1});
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

// Starts DSZ in the directory on the line, with the environment's changes.
pid_t StartDsz(const std::string& directory, int line, const std::vector<std::string>& words,
               const std::vector<std::string>& settings = {}) {
  pid_t driver = fork();
  if (driver == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& setting : settings) putenv(const_cast<char*>(setting.c_str()));
    dup2(line, 0);
    dup2(line, 1);
    std::vector<char*> arguments = {const_cast<char*>("DSZ")};
    for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    execv(DSZ_PROGRAM, arguments.data());
    _exit(127);
  }
  return driver;
}

TEST_F(DszTest, PassesAHostsSignalOnAndLeavesNothingOnTheLine) {
  WriteFile(door / "PIZZA.dnr", "packet");
  for (int ending : {SIGTERM, SIGHUP, SIGINT}) {
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    pid_t driver = StartDsz(door.path(), line[1], {"port", "1", "restrict", "sz", "PIZZA.dnr"});
    close(line[1]);
    std::string received;
    ASSERT_EQ(ReadUntil(line[0],
                        "**\x18"
                        "B00",
                        &received),
              Arrival::kBytes)
        << "the sender runs and asks for a receiver";
    kill(driver, ending);
    int status = 0;
    ASSERT_EQ(waitpid(driver, &status, 0), driver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << ending << ": " << status;
    // End of file once the sender and the relay have let go of the line.
    EXPECT_EQ(ReadUntil(line[0], "", &received), Arrival::kEndOfFile) << ending;
    close(line[0]);
  }
}

// Bytes every protocol must carry unchanged: every byte value, ZModem's
// and XModem's control bytes in runs.
std::string SensitivePacket(size_t size) {
  std::string packet;
  for (size_t i = 0; i < size; ++i) packet += static_cast<char>((i * 7919 + i / 251) & 0xFF);
  for (char control : {'\x18', '\x11', '\x13', '\x0d', '\x10', '\x7f', '\xff'}) packet += std::string(300, control);
  return packet;
}

TEST_F(DszTest, SendsTheFileToARealReceiver) {
  const std::string packet = SensitivePacket(70000);
  WriteFile(door / "temp/3/PIZZA.dnr", packet);
  struct Row {
    std::vector<std::string> send;
    std::vector<std::string> receive;
    bool padded;  // XModem fills the last block with byte 26
  };
  const Row rows[] = {
      {{"sz"}, {"rz", "-q"}, false},
      {{"sz", "-e"}, {"rz", "-q"}, false},
      {{"SZ"}, {"rz", "-q"}, false},
      {{"sb"}, {"rb", "-q"}, false},
      {{"sb", "-k"}, {"rb", "-q"}, false},
      {{"sx", "-k"}, {"rx", "-q", "PIZZA.dnr"}, true},
      {{"sx"}, {"rx", "-q", "-c", "PIZZA.dnr"}, true},
  };
  for (const Row& row : rows) {
    const std::string label = testing::PrintToString(row.send);
    TempDirectory caller;
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    pid_t receiver = test_support::StartOnLine(caller.path(), line[1], row.receive);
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
      exit_code = platform::Spawn(DSZ_PROGRAM, arguments.data(), nullptr, platform::ChildHandles{line[0], line[0], -1});
    }
    close(line[0]);
    int status = 0;
    waitpid(receiver, &status, 0);
    EXPECT_EQ(exit_code, 0) << label;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.receive[0];
    std::string received = ReadFile(caller / "PIZZA.dnr");
    if (row.padded) {
      ASSERT_GE(received.size(), packet.size()) << label;
      EXPECT_EQ(received.substr(0, packet.size()), packet) << label;
      EXPECT_EQ(received.substr(packet.size()), std::string(received.size() - packet.size(), '\x1a'));
    } else {
      EXPECT_EQ(received, packet) << label;
    }
  }
}

// The size of the file, -1 while there is none.
long SizeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

TEST_F(DszTest, EndsATransferWhoseReceiverStopsAnswering) {
  // A file far larger than the line holds, so the sender cannot finish
  // into the line's buffers once the receiver stops.
  WriteFile(door / "temp/3/PIZZA.dnr", SensitivePacket(8u << 20));
  struct Row {
    const char* send;
    std::vector<std::string> receive;
  };
  const Row rows[] = {
      {"sz", {"rz", "-q"}},
      {"sb", {"rb", "-q"}},
      {"sx", {"rx", "-q", "-c", "PIZZA.dnr"}},
  };
  for (const Row& row : rows) {
    TempDirectory caller;
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    pid_t receiver = test_support::StartOnLine(caller.path(), line[1], row.receive);
    close(line[1]);
    pid_t driver =
        StartDsz(door / "temp/3", line[0], {"port", "1", "restrict", row.send, "PIZZA.dnr"}, {"DINORO_INACTIVITY=2"});
    close(line[0]);
    // Once data arrives, the receiver stops answering (as a caller's program
    // that froze or lost the connection without a hang-up).
    while (SizeOf(caller / "PIZZA.dnr") <= 0) usleep(1000);
    kill(receiver, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(driver, &status, 0), driver) << row.send;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 124) << row.send << ": " << status;
    kill(receiver, SIGKILL);
    waitpid(receiver, &status, 0);
  }
}

}  // namespace
