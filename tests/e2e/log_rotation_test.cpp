// The sysop's log rotated by the real logrotate, with the README's advice
// (the installed logrotate.example), over and over while doors on many
// nodes pick: every pick's line is found whole in the log or in one of its
// rotated files, compressed or not. (With copytruncate instead of create
// this loses lines.)
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;

constexpr int kDoors = 8;
constexpr int kPicksPerDoor = 40;  // at the least: the doors pick on until
constexpr int kRotations = 20;     // logrotate has rotated this often

// The example's configuration for the folder's log: its path, the test's
// own user and group for "su" and "create" (only root may switch), and
// every rotated file kept so that all of them can be counted.
std::string RotationConfiguration(const std::string& log) {
  std::string text = test_support::ReadFile(std::string(DINORO_SOURCE_DIR) + "/packaging/logrotate.example");
  text = std::regex_replace(text, std::regex("/srv/bbs/doors/dinoro/dinoro.log"), log);
  text = std::regex_replace(text, std::regex("rotate 8"), "rotate 100000");
  const std::string owner = std::string(getpwuid(geteuid())->pw_name) + " " + getgrgid(getegid())->gr_name;
  text = std::regex_replace(text, std::regex("bbs bbs"), owner);
  if (geteuid() != 0) text = std::regex_replace(text, std::regex(" *su .*\n"), "");
  return text;
}

// Every line of the log and its rotated files, the compressed ones unpacked.
std::vector<std::string> LinesOfEveryLog(const std::string& directory) {
  std::vector<std::string> lines;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("dinoro.log", 0) != 0) continue;
    const std::string command = (name.size() > 3 && name.substr(name.size() - 3) == ".gz" ? "gzip -dc '" : "cat '") +
                                entry.path().string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    if (start != text.size()) lines.push_back("unended: " + text.substr(start));
  }
  return lines;
}

TEST(LogRotationTest, RotatedWithCreateInALoopWhileDoorsPickNoLineIsLost) {
  DoorFolder folder;
  folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1)});
  ASSERT_TRUE(folder.WritePacket("PIZZA"));
  test_support::TempDirectory rotation;
  const std::string log = fs::canonical(folder.path()).string() + "/dinoro.log";
  test_support::WriteFile(rotation / "dinoro.conf", RotationConfiguration(log));
  const std::string rotate = "logrotate -f -s '" + rotation / "state" + "' '" + rotation / "dinoro.conf" + "'";

  std::vector<std::unique_ptr<DoorProcess>> doors;
  const char* path = std::getenv("PATH");
  for (int node = 1; node <= kDoors; ++node) {
    doors.push_back(std::make_unique<DoorProcess>(
        folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0", "-N", std::to_string(node)},
        std::vector<std::string>{std::string("PATH=") + DINORO_STANDIN_PATH ":" + (path ? path : "")}));
  }
  for (auto& door : doors) {
    ASSERT_TRUE(door->WaitForBytes(kEnterPrompt));
    ASSERT_TRUE(door->Press("\r", kMainScreenEnd));
  }
  std::atomic<bool> picking{true};
  std::atomic<int> rotations{0}, failed_rotations{0};
  std::thread rotator([&] {
    while (picking) {
      (std::system(rotate.c_str()) == 0 ? rotations : failed_rotations) += 1;
    }
  });
  // Each door picks on its own thread, the doors' lines as dense as they come.
  std::vector<std::thread> callers;
  std::vector<int> picks_made(kDoors + 1, 0);
  std::atomic<bool> stuck{false};
  for (int node = 1; node <= kDoors; ++node) {
    callers.emplace_back([&, node] {
      DoorProcess& door = *doors[node - 1];
      while (picks_made[node] < kPicksPerDoor || rotations < kRotations) {
        size_t mark = door.Mark();
        door.Send("L");
        mark = door.WaitForBytes(kPickerTitle, mark) ? door.Mark() : std::string::npos;
        if (mark != std::string::npos) door.Send("\r");
        if (mark == std::string::npos || !door.WaitForBytes(kMainScreenEnd, mark)) {
          stuck = true;
          return;
        }
        ++picks_made[node];
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  picking = false;
  rotator.join();
  ASSERT_FALSE(stuck);
  for (auto& door : doors) {
    door->Send("Q");
    EXPECT_EQ(door->WaitForExit(), 0);
  }
  EXPECT_EQ(failed_rotations, 0);

  const std::regex stamped("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d{4} node \\d+ .*");
  const std::regex pick("\\S+ node (\\d+) pick 1 \"Pizza Palace\"");
  std::vector<int> picks(kDoors + 1, 0);
  for (const std::string& line : LinesOfEveryLog(folder.path())) {
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    std::smatch node;
    if (std::regex_match(line, node, pick)) ++picks.at(std::stoul(node[1]));
  }
  for (int node = 1; node <= kDoors; ++node) EXPECT_EQ(picks[node], picks_made[node]) << "node " << node;
}

}  // namespace
