// Pick benchmark: the real door on the sample door directory (built by the
// guide tool), with the stand-ins on PATH, as a remote caller on a
// pseudo-terminal and on a socket handed over with -HANDLE. Each round opens
// the picker (L) and takes the timing from the caller's Enter to the last
// bytes of the redrawn main screen: the work directory emptied, pkunzip run
// on the packet, the pick counted, the screen sent. Beside it, in turns in
// the same run, Info-ZIP unzip alone unpacking the same packet into a
// directory of its own, and the project's pkunzip alone; the ratios of the
// medians.
//
//   pick_bench [--rounds N]   N picks per line (default 40)
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/receiver.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/temp_directory.hpp"

extern char** environ;

namespace {

constexpr char kMainScreenEnd[] = "\x1b[32mHelp";

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the program to its end in the directory; its exit code.
int Run(const std::string& directory, const std::vector<std::string>& words) {
  std::vector<char*> arguments;
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  test_support::CurrentDirectoryScope inside(directory);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The socket's caller end as the harness's caller end.
class SocketEnd final : public e2e::CallerEnd {
 public:
  explicit SocketEnd(std::unique_ptr<e2e::SocketCaller> socket) : socket_(std::move(socket)) {}
  int Descriptor() const override { return socket_->Descriptor(); }
  void Send(const std::string& keys) override { socket_->Send(keys); }
  size_t Mark() const override { return socket_->Mark(); }
  bool WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) override {
    return socket_->WaitForBytes(bytes, mark, deadline_ms);
  }
  std::string Since(size_t mark) const override { return socket_->Since(mark); }

 private:
  std::unique_ptr<e2e::SocketCaller> socket_;
};

// The door at its main screen on the line, and its caller's end.
struct Door {
  std::unique_ptr<e2e::DoorProcess> process;
  std::unique_ptr<e2e::CallerEnd> caller;
};

Door StartDoor(const std::string& directory, bool socket) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> arguments = {"-B", "38400", "-P", "0"};
  const std::vector<std::string> environment = {std::string("PATH=") + DINORO_STANDIN_PATH ":" +
                                                (path != nullptr ? path : "")};
  Door door;
  std::unique_ptr<e2e::SocketCaller> line;
  if (socket) {
    line = std::make_unique<e2e::SocketCaller>();
    arguments.insert(arguments.end(), {"-HANDLE", std::to_string(line->DoorEnd()), "-SILENT"});
  }
  door.process = std::make_unique<e2e::DoorProcess>(directory, arguments, environment);
  if (line != nullptr) {
    line->LetGoOfDoorEnd();
    door.caller = std::make_unique<SocketEnd>(std::move(line));
  } else {
    door.caller = std::make_unique<e2e::TerminalCaller>(*door.process);
  }
  return door;
}

// Types the keys and waits for the bytes after them; false at the deadline.
bool Press(e2e::CallerEnd& caller, const std::string& keys, const std::string& awaited) {
  const size_t mark = caller.Mark();
  caller.Send(keys);
  return caller.WaitForBytes(awaited, mark, e2e::kDefaultDeadlineMs);
}

// One pick: L, then the time from Enter to the redrawn main screen; -1 when
// a step did not come.
double TimePick(e2e::CallerEnd& caller) {
  if (!Press(caller, "L", "Please Pick One")) return -1;
  const double start = NowMs();
  if (!Press(caller, "\r", kMainScreenEnd)) return -1;
  return NowMs() - start;
}

// The packet name of master.dat's first restaurant (record bytes 170-177).
std::string FirstPacketName(const std::string& door) {
  const std::string master = test_support::ReadFile(door + "/master.dat");
  if (master.size() < 180) return "";
  const std::string name = master.substr(170, 8);
  return name.substr(0, name.find('\0'));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 40;
  if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));
  test_support::TempDirectory scratch;
  const std::string door = scratch / "door";
  if (Run(scratch.path(), {DINORO_GUIDE, "build", DINORO_SOURCE_DIR "/sample/guide.json", door}) != 0) {
    std::fprintf(stderr, "pick_bench: the sample door directory was not built\n");
    return 1;
  }
  const std::string packet = door + "/packet/" + FirstPacketName(door) + ".dnr";
  const std::string pkunzip = DINORO_BUILD_DIR "/bin/pkunzip";
  const std::string alone = scratch / "alone";
  std::vector<double> unzip_ms, pkunzip_ms;
  // Each tool alone: unzip into a directory of its own; pkunzip as the door
  // runs it, from the door directory into a work directory of its own.
  const auto time_alone = [&] {
    double start = NowMs();
    Run(scratch.path(), {"unzip", "-o", "-j", "-qq", packet, "-d", alone});
    unzip_ms.push_back(NowMs() - start);
    start = NowMs();
    Run(door, {pkunzip, "./packet/" + FirstPacketName(door) + ".dnr", "./temp/bench"});
    pkunzip_ms.push_back(NowMs() - start);
  };
  mkdir((door + "/temp/bench").c_str(), 0777);
  std::printf("packet %s, %zu bytes; %d picks per line\n", packet.c_str(), test_support::ReadFile(packet).size(),
              rounds);
  for (const bool socket : {false, true}) {
    Door started = StartDoor(door, socket);
    if (!Press(*started.caller, "", "[ENTER]") || !Press(*started.caller, "\r", kMainScreenEnd)) {
      std::fprintf(stderr, "pick_bench: the door did not reach its main screen\n");
      return 1;
    }
    std::vector<double> pick_ms;
    unzip_ms.clear();
    pkunzip_ms.clear();
    for (int round = 0; round < rounds; ++round) {
      const double pick = TimePick(*started.caller);
      if (pick < 0) {
        std::fprintf(stderr, "pick_bench: a pick did not come back to the main screen\n");
        return 1;
      }
      pick_ms.push_back(pick);
      time_alone();
    }
    started.caller->Send("Q");
    started.process->WaitForExit();
    const double ratio = Median(pick_ms) / Median(unzip_ms);
    std::printf("%-6s pick %.2f ms, unzip alone %.2f ms, pkunzip alone %.2f ms: pick/unzip %.2fx%s\n",
                socket ? "socket" : "pty", Median(pick_ms), Median(unzip_ms), Median(pkunzip_ms), ratio,
                ratio <= 3.0 ? "" : " (over 3x)");
  }
  return 0;
}
