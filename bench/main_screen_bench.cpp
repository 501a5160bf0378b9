// Start-up benchmark: runs the real door on a pseudo-terminal as a remote
// caller (the e2e harness) in a door directory with the sample title and help
// screens, and reports how long it takes from the start to the title's Enter
// prompt and from the caller's Enter to the fully sent main screen, with the
// bytes the main screen sends; then it opens the picker and times 20 keys
// in a row, each sent as soon as the door's answer to the one before has
// arrived (the picker's view redrawn on every key). Beside it, in turns, a C
// program writes the same bytes for the same keys on the same kind of
// terminal (reference_screens.c), once blocking on its standard handles and
// once waiting for keys as the door must; the ratios are printed. With --idle it instead measures the door's
// CPU time while it waits at the main screen for a key.
//
//   main_screen_bench [--runs N]       timings over N starts (default 20)
//   main_screen_bench --idle SECONDS   CPU time used while idle at the main screen, and peak memory
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

const std::vector<std::string> kRemoteCaller = {"-B", "38400", "-P", "0"};
constexpr char kMainScreenEnd[] = "\x1b[32mHelp";
constexpr int kRestaurants = 13;
// The door's bytes that the C reference writes, in the door directory.
constexpr char kReferenceTitle[] = "reference-title.bin";
constexpr char kReferenceMain[] = "reference-main.bin";
constexpr char kReferencePicker[] = "reference-picker.bin";
// The keys in a row after the main screen: L opens the picker (not timed),
// then moves down and up, each redrawing the picker's view.
constexpr char kPickerKey[] = "L";
constexpr int kKeysInARow = 20;
// How long the door is quiet after a key once its answer is complete, when
// the answers are recorded.
constexpr int kAnswerQuietMs = 200;

std::string KeyInRow(int index) { return index % 2 == 0 ? "2" : "8"; }

std::string ReferenceKeyFile(int index) { return "reference-key" + std::to_string(index) + ".bin"; }

// What the door sends for the picker key and each key of the row.
struct KeyAnswers {
  std::string picker;
  std::vector<std::string> keys;
};

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A door directory with the sample guide's title and help screens and a
// master.dat of thirteen restaurants.
void PrepareFolder(const e2e::DoorFolder& folder) {
  folder.Write("dnr.ans", test_support::ReadFile(DINORO_SOURCE_DIR "/sample/dnr.ans"));
  folder.Write("help.ans", test_support::ReadFile(DINORO_SOURCE_DIR "/sample/help.ans"));
  std::vector<data::RestaurantRecord> records;
  for (int i = 1; i <= kRestaurants; ++i)
    records.push_back(test_support::MakeRestaurant("Restaurant", static_cast<uint16_t>(i % 9 + 1)));
  folder.WriteMaster(records);
}

struct StartTimes {
  double to_prompt_ms;
  double to_main_screen_ms;
  size_t main_screen_bytes;
};

// Answers the title's prompt as soon as it shows and waits for the last
// bytes of the main screen; start is when the door was started. False when a
// step did not come within the harness's deadline.
bool ReachMainScreen(e2e::DoorProcess& door, double start, StartTimes& times) {
  bool ok = door.WaitForBytes("[ENTER]");
  double prompt = NowMs();
  size_t mark = door.Mark();
  door.Send("\r");
  ok = ok && door.WaitForBytes(kMainScreenEnd, mark);
  double main_screen = NowMs();
  const std::string sent = door.OutputSince(mark);
  // The main screen starts with its form feed, after the prompt is blanked.
  size_t form_feed = sent.find('\f');
  times = {prompt - start, main_screen - prompt, form_feed == std::string::npos ? 0 : sent.size() - form_feed};
  return ok;
}

// Leaves the door with Q and waits for it to end.
void Quit(e2e::DoorProcess& door) {
  door.Send("Q");
  door.WaitForExit();
}

// The CPU time (user + system) the process has used so far, in milliseconds.
double CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoul(field);
    if (index == 15) {
      system = std::stoul(field);
      break;
    }
  }
  return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The process's peak resident memory so far (VmHWM), in KiB.
long PeakMemoryKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The timings of a series of starts of one program.
struct Series {
  std::vector<double> to_prompt, to_main, total, keys;
  size_t bytes = 0;
};

// Opens the picker, then sends the keys in a row, each as soon as the whole
// answer to the one before has come; the time from the first key to the
// last answer's last byte, negative when an answer did not come.
double TimeKeysInARow(e2e::DoorProcess& process, const KeyAnswers& answers) {
  size_t mark = process.Mark();
  process.Send(kPickerKey);
  if (!process.WaitForBytes(answers.picker, mark)) return -1;
  const double start = NowMs();
  for (int index = 0; index < kKeysInARow; ++index) {
    mark = process.Mark();
    process.Send(KeyInRow(index));
    if (!process.WaitForBytes(answers.keys[static_cast<size_t>(index)], mark)) return -1;
  }
  return NowMs() - start;
}

// How the C reference waits for keys: blocking on its standard handles, or
// as the door must wait (reference_screens.c).
enum class ReferenceWait { kBlocking, kAsTheDoor };

// The reference's arguments: how it waits, then its files: the title, the
// main screen, the picker and the answer to every key of the row.
std::vector<std::string> ReferenceArguments(ReferenceWait wait) {
  std::vector<std::string> arguments;
  if (wait == ReferenceWait::kAsTheDoor) arguments.emplace_back("--wait-as-door");
  for (const char* file : {kReferenceTitle, kReferenceMain, kReferencePicker}) arguments.emplace_back(file);
  for (int index = 0; index < kKeysInARow; ++index) arguments.push_back(ReferenceKeyFile(index));
  return arguments;
}

// Starts the program once (the door, or the reference waiting as given),
// reaches its main screen, times the keys in a row and ends it; false when
// it did not get through.
bool TimeOneStart(const e2e::DoorFolder& folder, const char* reference, ReferenceWait wait, const KeyAnswers& answers,
                  Series& series) {
  StartTimes times{};
  double start = NowMs();
  std::unique_ptr<e2e::DoorProcess> process =
      reference == nullptr ? std::make_unique<e2e::DoorProcess>(folder.path(), kRemoteCaller)
                           : std::make_unique<e2e::DoorProcess>(e2e::DoorProcess::Program{reference}, folder.path(),
                                                                ReferenceArguments(wait));
  bool reached = ReachMainScreen(*process, start, times);
  const double keys_ms = reached ? TimeKeysInARow(*process, answers) : -1;
  // The door, left in the picker, is ended with its process; the reference ends on a key.
  if (reference != nullptr) Quit(*process);
  if (!reached || keys_ms < 0) return false;
  series.keys.push_back(keys_ms);
  series.to_prompt.push_back(times.to_prompt_ms);
  series.to_main.push_back(times.to_main_screen_ms);
  series.total.push_back(times.to_prompt_ms + times.to_main_screen_ms);
  series.bytes = times.main_screen_bytes;
  return true;
}

// Sends the keys and takes everything the door sends until it has been
// quiet for a while.
std::string RecordAnswer(e2e::DoorProcess& door, const std::string& keys) {
  const size_t mark = door.Mark();
  door.Send(keys);
  door.WaitForBytes(std::string(1, '\0'), mark, kAnswerQuietMs);  // a NUL never comes: waits out the time
  return door.OutputSince(mark);
}

// Runs the door once and keeps the bytes it sends for the reference to
// write: the title to the end of its prompt, the main screen to its last
// byte, the picker and the answer to every key of the row. False when the
// door did not reach its main screen or did not answer a key.
bool RecordDoorScreens(const e2e::DoorFolder& folder, KeyAnswers& answers) {
  e2e::DoorProcess door(folder.path(), kRemoteCaller);
  StartTimes times{};
  bool reached = ReachMainScreen(door, NowMs(), times);
  const std::string sent = door.Output();
  answers.picker = RecordAnswer(door, kPickerKey);
  answers.keys.clear();
  for (int index = 0; index < kKeysInARow; ++index) answers.keys.push_back(RecordAnswer(door, KeyInRow(index)));
  const size_t prompt_end = sent.find("[ENTER]");
  const size_t main_end = sent.find(kMainScreenEnd, prompt_end);
  if (!reached || prompt_end == std::string::npos || main_end == std::string::npos) return false;
  const size_t title_length = prompt_end + std::strlen("[ENTER]");
  folder.Write(kReferenceTitle, sent.substr(0, title_length));
  folder.Write(kReferenceMain, sent.substr(title_length, main_end + std::strlen(kMainScreenEnd) - title_length));
  folder.Write(kReferencePicker, answers.picker);
  for (int index = 0; index < kKeysInARow; ++index) {
    if (answers.keys[static_cast<size_t>(index)].empty()) return false;
    folder.Write(ReferenceKeyFile(index), answers.keys[static_cast<size_t>(index)]);
  }
  return !answers.picker.empty();
}

// Prints median, minimum and maximum of a series of times.
void PrintTimes(const char* name, const std::vector<double>& times) {
  std::printf("%-40s median %7.2f ms  min %7.2f ms  max %7.2f ms\n", name, Median(times),
              *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
}

int RunTimings(int runs) {
  e2e::DoorFolder folder;
  PrepareFolder(folder);
  KeyAnswers answers;
  if (!RecordDoorScreens(folder, answers)) {
    std::fprintf(stderr, "the door did not reach the main screen or answer the keys\n");
    return 1;
  }
  // The door and the two references take turns, so that all meet the same load.
  Series door, reference, waiting_as_door;
  for (int run = 0; run < runs; ++run) {
    if (!TimeOneStart(folder, nullptr, ReferenceWait::kBlocking, answers, door) ||
        !TimeOneStart(folder, DINORO_REFERENCE, ReferenceWait::kBlocking, answers, reference) ||
        !TimeOneStart(folder, DINORO_REFERENCE, ReferenceWait::kAsTheDoor, answers, waiting_as_door)) {
      std::fprintf(stderr, "run %d: a program did not reach the main screen\n", run + 1);
      return 1;
    }
  }
  std::printf("runs: %d (ANSI caller on a pseudo-terminal, %d restaurants)\n", runs, kRestaurants);
  PrintTimes("door: start to title prompt", door.to_prompt);
  PrintTimes("door: Enter to main screen fully sent", door.to_main);
  std::printf("%-40s median %7.2f ms\n", "door: start to main screen (Enter at once)", Median(door.total));
  std::printf("%-40s %zu bytes\n", "main screen, form feed to last byte", door.bytes);
  PrintTimes("door: 20 keys in a row in the picker", door.keys);
  PrintTimes("C reference: start to title prompt", reference.to_prompt);
  PrintTimes("C reference: Enter to main screen sent", reference.to_main);
  PrintTimes("C reference: 20 keys in a row", reference.keys);
  std::printf("ratio door / C, start to title prompt:     %.2f\n",
              Median(door.to_prompt) / Median(reference.to_prompt));
  std::printf("ratio door / C, Enter to main screen sent: %.2f\n", Median(door.to_main) / Median(reference.to_main));
  std::printf("ratio door / C, 20 keys in a row:          %.2f\n", Median(door.keys) / Median(reference.keys));
  PrintTimes("C waiting as the door: Enter to main", waiting_as_door.to_main);
  PrintTimes("C waiting as the door: 20 keys", waiting_as_door.keys);
  std::printf("ratio door / C waiting as the door, Enter to main screen sent: %.2f\n",
              Median(door.to_main) / Median(waiting_as_door.to_main));
  std::printf("ratio door / C waiting as the door, 20 keys in a row:          %.2f\n",
              Median(door.keys) / Median(waiting_as_door.keys));
  return 0;
}

int RunIdle(int seconds) {
  e2e::DoorFolder folder;
  PrepareFolder(folder);
  StartTimes times{};
  e2e::DoorProcess door(folder.path(), kRemoteCaller);
  if (!ReachMainScreen(door, NowMs(), times)) {
    std::fprintf(stderr, "the door did not reach the main screen\n");
    return 1;
  }
  double before = CpuMs(door.pid());
  size_t mark = door.Mark();
  // Reads (and so drains) whatever the door sends for the whole time; a NUL
  // byte never comes, so this waits out the full period.
  door.WaitForBytes(std::string(1, '\0'), mark, seconds * 1000);
  double after = CpuMs(door.pid());
  long peak_kib = PeakMemoryKiB(door.pid());
  size_t idle_bytes = door.Mark() - mark;
  Quit(door);
  std::printf(
      "idle at the main screen for %d s: CPU time %.1f ms (user + system, counted in steps of %.0f ms), "
      "%zu bytes sent, peak memory %.2f MiB\n",
      seconds, after - before, 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)), idle_bytes,
      static_cast<double>(peak_kib) / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--idle") == 0) return RunIdle(std::max(1, std::atoi(argv[2])));
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) return RunTimings(std::max(1, std::atoi(argv[2])));
  if (argc == 1) return RunTimings(20);
  std::fprintf(stderr, "usage: %s [--runs N | --idle SECONDS]\n", argv[0]);
  return 2;
}
