// The many-nodes run: every door is driven step by step in turn, so that
// all of them pick, unpack and pack at the same moment; the downloads'
// receivers then run one after another while every sender waits.
#include "tests/e2e/many_nodes.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/receiver.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace e2e {
namespace {

constexpr char kPacketFiles[] = "host.ans\nmap.ans\nmenu1.ans\nmenu2.ans\nrestad.ans\ntemp.dat\n";

// The host page the test leaves in the node's work directory before the
// download, in place of the packet's: it must come in this node's download
// and in no other.
constexpr char kMarkedFile[] = "host.ans";
std::string NodeMark(int node) { return "node " + std::to_string(node); }

// One door with its caller.
struct Node {
  int number;
  std::unique_ptr<DoorProcess> door;
};

// The CPU time of a running process in seconds: from its scheduler
// statistics (nanoseconds) where the kernel keeps them, else from its user
// and system clock ticks.
double CpuSeconds(pid_t process) {
  const std::string directory = "/proc/" + std::to_string(process);
  std::istringstream schedule(test_support::ReadFile(directory + "/schedstat"));
  double nanoseconds = 0;
  if (schedule >> nanoseconds) return nanoseconds / 1e9;
  const std::string stat = test_support::ReadFile(directory + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long ticks = 0;
  // After the name: the state is field 3; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) ticks += std::atol(field.c_str());
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Run {
 public:
  Run(int doors, int rounds) : rounds_(rounds) {
    result_.doors = doors;
    folder_.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA")});
    folder_.WritePacket("PIZZA");
  }

  ManyNodesRun Go() {
    const auto start = std::chrono::steady_clock::now();
    if (StartDoors() && Search() && Download()) Leave();
    result_.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string bytes = test_support::ReadFile(folder_.Path("master.dat"));
    if (bytes.size() >= 180) {
      result_.picks_kept = static_cast<uint8_t>(bytes[178]) | static_cast<uint8_t>(bytes[179]) << 8;
    }
    return result_;
  }

 private:
  // Types the keys on every door, then waits on each for the awaited bytes.
  bool Everyone(const std::string& keys, const std::string& awaited) {
    std::vector<size_t> marks;
    for (Node& node : nodes_) {
      marks.push_back(node.door->Mark());
      node.door->Send(keys);
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (!nodes_[i].door->WaitForBytes(awaited, marks[i], 60000)) return Fail(nodes_[i], keys, awaited);
    }
    return true;
  }

  bool Fail(const Node& node, const std::string& keys, const std::string& awaited) {
    result_.failure = "node " + std::to_string(node.number) + ": no \"" + awaited + "\" after \"" + keys + "\"";
    for (int row = 1; row <= 25; ++row) result_.failure += "\n" + node.door->RowText(row);
    return false;
  }

  bool StartDoors() {
    const char* path = std::getenv("PATH");
    for (int number = 1; number <= result_.doors; ++number) {
      nodes_.push_back(Node{
          number, std::make_unique<DoorProcess>(
                      folder_.path(), std::vector<std::string>{"-B", "38400", "-P", "0", "-N", std::to_string(number)},
                      std::vector<std::string>{std::string("PATH=") + DINORO_STANDIN_PATH ":" +
                                               (path != nullptr ? path : "")})});
    }
    return Everyone("", "[ENTER]") && Everyone("\r", kMainScreenEnd);
  }

  // Each round: the preferences (food type 1, the rest no preference), the
  // list of full matches, and the pick of its one restaurant.
  bool Search() {
    for (int round = 0; round < rounds_; ++round) {
      if (!(Everyone("C", "Food Type: ") && Everyone("1", "Price Range: ") && Everyone("0", "Seating Size: ") &&
            Everyone("0", "Smoking Allowed: ") && Everyone("0", "Attire Required: ") &&
            Everyone("0", "Which list would you like to see?") && Everyone("5", "Please Pick One") &&
            Everyone("\r", kMainScreenEnd))) {
        return false;
      }
      result_.picks_made += result_.doors;
    }
    return true;
  }

  // Every door packs at once; each receiver then takes its door's packet.
  bool Download() {
    for (Node& node : nodes_) {
      test_support::WriteFile(folder_.Path("temp/" + std::to_string(node.number) + "/" + kMarkedFile),
                              NodeMark(node.number));
    }
    if (!(Everyone("D", "Please select a protocol: ") && Everyone("z", kZmodemRequest))) return false;
    // The receivers run one after another while the other senders wait
    // (lrzsz's sender waits 30 seconds for its receiver).
    std::vector<size_t> marks;
    for (Node& node : nodes_) {
      marks.push_back(node.door->Mark());
      const pid_t sender = FindSender(*node.door, "sz", false);
      test_support::TempDirectory received;
      TerminalCaller caller(*node.door);
      if (Receive(caller, sender, received.path(), {"rz", "-q"}) != 0) {
        result_.failure = "node " + std::to_string(node.number) + ": the receiver failed";
        return false;
      }
      CountFiles(node.number, received / "PIZZA.dnr");
    }
    // What the caller types while the line settles after a transfer is
    // dropped: Enter is pressed once the prompt is there.
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (!nodes_[i].door->WaitForBytes("[ENTER]", marks[i], 60000)) return Fail(nodes_[i], "", "[ENTER]");
    }
    return true;
  }

  // The download of the node: the packet's files, its host page the
  // node's own; another node's mark there is a crossed file.
  void CountFiles(int number, const std::string& archive) {
    test_support::TempDirectory out;
    // The test's own paths on the command line.
    (void)!std::system(
        ("unzip -p '" + archive + "' " + kMarkedFile + " > '" + out.path() + "/marked' 2>/dev/null").c_str());
    const std::string marked = test_support::ReadFile(out / "marked");
    const bool own = marked == NodeMark(number);
    if (!own && marked.rfind("node ", 0) == 0) ++result_.files_crossed;
    if (own && ListedNames(archive) == kPacketFiles) ++result_.downloads_whole;
  }

  // Back at the main screen each door's CPU time is taken; then Q.
  bool Leave() {
    if (!Everyone("\r", kMainScreenEnd)) return false;
    for (Node& node : nodes_) result_.cpu_seconds.push_back(CpuSeconds(node.door->pid()));
    if (!Everyone("Q", "Returning to BBS")) return false;
    for (Node& node : nodes_) {
      if (node.door->WaitForExit() != 0) {
        result_.failure = "node " + std::to_string(node.number) + ": no errorlevel 0";
        return false;
      }
    }
    return true;
  }

  int rounds_;
  DoorFolder folder_;
  std::vector<Node> nodes_;
  ManyNodesRun result_;
};

}  // namespace

ManyNodesRun RunManyNodes(int doors, int rounds) { return Run(doors, rounds).Go(); }

}  // namespace e2e
