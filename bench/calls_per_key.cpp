// System calls per key, and the caller's keys beside a console that takes
// nothing.
//
//   calls_per_key            the door on a pseudo-terminal under strace: the
//                            system calls it makes for each key that moves
//                            the picker's highlight (one redraw of its view)
//   calls_per_key --console  the door on a socket with the sysop's console on
//                            a pseudo-terminal: the time from a key to the
//                            end of its answer, with the console read and with
//                            the console not read at all (its terminal full)
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

constexpr int kKeys = 200;
constexpr char kHelpText[] = "Help for callers";
constexpr char kMainScreenEnd[] = "\x1b[32mHelp";

long NowMicroseconds() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void WriteDoorFolder(const e2e::DoorFolder& folder) {
  folder.Write("dnr.ans", "Dinoro\r\n");
  folder.Write("help.ans", std::string("\x1b[1;35m") + kHelpText + "\x1b[0m\r\n");
  folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1), test_support::MakeRestaurant("Taco Town", 2),
                      test_support::MakeRestaurant("Sushi Bar", 3)});
}

// The name of the system call a line of strace's output shows ("read" of
// "123 read(0, ...) = 1"); empty for the lines that show none.
std::string CallName(const std::string& line) {
  size_t start = line.find(' ');
  if (start == std::string::npos) return "";
  start = line.find_first_not_of(' ', start);  // the number is padded
  if (start == std::string::npos) return "";
  const size_t end = line.find('(', start);
  if (end == std::string::npos || line.compare(start, 1, "<") == 0 || line.compare(start, 3, "---") == 0) return "";
  return line.substr(start, end - start);
}

int CountCallsPerKey() {
  e2e::DoorFolder folder;
  WriteDoorFolder(folder);
  const std::string trace = folder.Path("trace");
  e2e::DoorProcess door(e2e::DoorProcess::Program{"/usr/bin/strace"}, folder.path(),
                        {"-f", "-qq", "-s", "4", "-o", trace, "--", DINORO_BINARY, "-B", "38400", "-P", "0"});
  if (!door.WaitForBytes("[ENTER]", 0, 20000)) {
    std::fprintf(stderr, "the door did not start under strace (is strace installed, is ptrace allowed?)\n");
    return 1;
  }
  door.Send("\r");
  door.WaitForBytes(kMainScreenEnd);
  door.Send("L");
  door.WaitForBytes("Please Pick One");
  // "2" and "8" move the highlight down and up: one redraw of the view each.
  for (int key = 0; key < kKeys; ++key) {
    const size_t mark = door.Mark();
    door.Send(key % 2 == 0 ? "2" : "8");
    door.WaitForBytes(key % 2 == 0 ? "Taco Town" : "Pizza Palace", mark);
  }
  door.Send("\x1b");
  door.WaitForBytes(kMainScreenEnd);
  door.Send("Q");
  door.WaitForExit(20000);

  // The calls from the read of one moving key to the read of the next.
  std::FILE* file = std::fopen(trace.c_str(), "r");
  if (file == nullptr) return 1;
  std::map<std::string, long> calls;
  int keys_seen = 0;
  bool counting = false;
  std::string one_key;  // the calls of one key, as strace shows them
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    const std::string line = buffer;
    const bool key_read = CallName(line) == "read" &&
                          (line.find(", \"2\"") != std::string::npos || line.find(", \"8\"") != std::string::npos);
    if (key_read) {
      ++keys_seen;
      counting = keys_seen < kKeys;  // the last key's calls run into the way out
    }
    if (counting && (keys_seen > 1 || key_read) && keys_seen < kKeys) ++calls[CallName(line)];
    if (keys_seen == kKeys / 2) one_key += "    " + line;
  }
  std::fclose(file);
  const int counted = keys_seen - 1;
  if (counted <= 0) {
    std::fprintf(stderr, "no keys found in the trace\n");
    return 1;
  }
  std::printf("system calls per key on a pseudo-terminal (picker, %d keys)\n", counted);
  double total = 0;
  for (const auto& [name, count] : calls) {
    if (name.empty()) continue;
    const double per_key = static_cast<double>(count) / counted;
    total += per_key;
    std::printf("  %-12s %6.2f\n", name.c_str(), per_key);
  }
  std::printf("  %-12s %6.2f\n", "all", total);
  std::printf("one key's calls:\n%s", one_key.c_str());
  return 0;
}

// The median time from a key to the end of its answer, over help and back;
// with a console, what it shows is read before each key.
long MedianAnswerMicroseconds(e2e::SocketCaller& caller, int keys, e2e::DoorProcess* console = nullptr) {
  std::vector<long> times;
  for (int key = 0; key < keys; ++key) {
    if (console != nullptr) console->WaitForText("\x01never shown", 0);
    const bool help = key % 2 == 0;
    const size_t mark = caller.Mark();
    const long start = NowMicroseconds();
    caller.Send(help ? "H" : "\r");
    if (!caller.WaitForBytes(help ? kHelpText : kMainScreenEnd, mark)) return -1;
    times.push_back(NowMicroseconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int TimeKeysBesideAStuckConsole() {
  std::printf("a key to the end of its answer, the line a socket, the console a pseudo-terminal\n");
  for (const bool console_read : {true, false}) {
    e2e::DoorFolder folder;
    WriteDoorFolder(folder);
    e2e::SocketCaller caller;
    e2e::DoorProcess door(folder.path(), {"-B", "38400", "-P", "0", "-HANDLE", std::to_string(caller.DoorEnd())}, {},
                          false);
    door.RenderAsUtf8();
    caller.LetGoOfDoorEnd();
    caller.WaitForBytes("[ENTER]");
    caller.Send("\r");
    caller.WaitForBytes(kMainScreenEnd);
    // Unread, the console's terminal is full after these.
    MedianAnswerMicroseconds(caller, 60, console_read ? &door : nullptr);
    const long median = MedianAnswerMicroseconds(caller, kKeys, console_read ? &door : nullptr);
    std::printf("  console %-16s median %8.3f ms per key\n", console_read ? "read" : "not read at all",
                static_cast<double>(median) / 1000.0);
    caller.Send("Q");
    door.WaitForExit();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--console") == 0) return TimeKeysBesideAStuckConsole();
  return CountCallsPerKey();
}
