// Write calls per screen: runs the real door with its line on a
// sequenced-packet socket pair (-HANDLE n), on which every write the door
// makes arrives as one record, and counts the records each step brings:
// the title, the main screen, the "Sorry" window's open and close, the
// preferences, the search's result window and the picker. A step ends when
// the door has sent nothing for a while (it waits for the next key).
//
//   write_counts
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/support/door_core/door_directory.hpp"

namespace {

// How long the door must stay quiet before a step counts as drawn.
constexpr int kQuietMs = 300;
constexpr int kPreferenceQuestions = 16;

// The caller's end of the socket pair: reads the door's writes one record each.
class RecordCaller {
 public:
  explicit RecordCaller(int descriptor) : descriptor_(descriptor) {}
  // Reads records until the door has been quiet for kQuietMs.
  void ReadStep(size_t* writes, size_t* bytes) {
    *writes = 0;
    *bytes = 0;
    pollfd ready{descriptor_, POLLIN, 0};
    while (poll(&ready, 1, kQuietMs) > 0) {
      char record[65536];
      ssize_t count = recv(descriptor_, record, sizeof record, 0);
      if (count <= 0) return;
      ++*writes;
      *bytes += static_cast<size_t>(count);
      received_.append(record, static_cast<size_t>(count));
    }
  }
  void Send(const std::string& keys) {
    for (char key : keys) (void)!send(descriptor_, &key, 1, MSG_NOSIGNAL);
  }
  bool Holds(const std::string& bytes, size_t from) const { return received_.find(bytes, from) != std::string::npos; }
  size_t Mark() const { return received_.size(); }

 private:
  int descriptor_;
  std::string received_;
};

struct Step {
  const char* name;
  std::string keys;  // typed before the step; empty for the first
};

// Prints one step's writes and bytes.
void Report(const char* name, size_t writes, size_t bytes) {
  std::printf("%-44s %3zu write%s %6zu bytes\n", name, writes, writes == 1 ? " " : "s", bytes);
}

}  // namespace

int main() {
  e2e::DoorFolder folder;
  folder.Write("dnr.ans", test_support::ReadFile(DINORO_SOURCE_DIR "/sample/dnr.ans"));
  folder.Write("help.ans", test_support::ReadFile(DINORO_SOURCE_DIR "/sample/help.ans"));
  std::vector<data::RestaurantRecord> records;
  for (int i = 1; i <= 13; ++i)
    records.push_back(test_support::MakeRestaurant("Restaurant", static_cast<uint16_t>(i % 9 + 1)));
  folder.WriteMaster(records);

  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
    std::perror("socketpair");
    return 1;
  }
  e2e::DoorProcess door(folder.path(), {"-B", "38400", "-P", "0", "-HANDLE", std::to_string(ends[1]), "-SILENT"});
  close(ends[1]);
  RecordCaller caller(ends[0]);

  std::printf("writes per step (ANSI caller, line on a socket, one record per write)\n");
  size_t writes = 0, bytes = 0;
  const Step steps[] = {
      {"title to its [ENTER] prompt", ""},      {"Enter: main screen", "\r"},
      {"M: the \"Sorry\" window opens", "M"},   {"a key: it closes", "\r"},
      {"C: the preferences window opens", "C"},
  };
  for (const Step& step : steps) {
    caller.Send(step.keys);
    caller.ReadStep(&writes, &bytes);
    Report(step.name, writes, bytes);
  }
  // Each answer is one key; the last one closes the preferences and opens the results.
  size_t most = 0;
  for (int question = 0; question < kPreferenceQuestions; ++question) {
    const size_t mark = caller.Mark();
    caller.Send("0");
    caller.ReadStep(&writes, &bytes);
    if (caller.Holds("Your search results are:", mark)) {
      Report("last answer: the search's result window", writes, bytes);
      break;
    }
    most = std::max(most, writes);
  }
  std::printf("%-44s %3zu write%s (the most for one answer)\n", "each answer to a preference", most,
              most == 1 ? "" : "s");
  const Step after[] = {
      {"1: the results window closes", "1"},
      {"L: the picker opens", "L"},
      {"Enter: a pick, the main screen again", "\r"},
  };
  for (const Step& step : after) {
    caller.Send(step.keys);
    caller.ReadStep(&writes, &bytes);
    Report(step.name, writes, bytes);
  }
  caller.Send("Q");
  caller.ReadStep(&writes, &bytes);
  Report("Q: the way out", writes, bytes);
  door.WaitForExit();
  close(ends[0]);
  return 0;
}
