// Many doors at once on many nodes from one door directory (64 unless a
// count is given), each searching, picking the one restaurant a few times
// and downloading its packet with rz: prints the picks kept, the files
// crossed between nodes' downloads and each door's CPU time.
//
//   many_nodes [doors [rounds]]
//   many_nodes --lock-release [doors]   doors started while master.dat is
//       held: the time from its release to each door's title prompt
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/exclusive_open.hpp"
#include "tests/e2e/door_process.hpp"
#include "tests/e2e/many_nodes.hpp"
#include "tests/support/door_core/door_directory.hpp"

namespace {

// How long the doors are given to start and wait for the held master.dat.
constexpr int kStartMs = 1500;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Starts the doors while the bench holds master.dat, releases it, and
// watches every door's line at once for its title prompt.
int RunLockRelease(int doors) {
  e2e::DoorFolder folder;
  folder.Write("dnr.ans", "Dinoro\r\n");
  folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA")});
  platform::ExclusiveOpen held =
      platform::OpenExclusive(folder.Path("master.dat"), "r+b", platform::Creation::kExistingOnly);
  if (held.result != platform::Result::kOk) return 1;
  std::vector<std::unique_ptr<e2e::DoorProcess>> started;
  for (int node = 1; node <= doors; ++node) {
    started.push_back(std::make_unique<e2e::DoorProcess>(
        folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0", "-N", std::to_string(node)}));
  }
  const double start_deadline = NowMs() + kStartMs;
  while (NowMs() < start_deadline) usleep(10000);
  std::vector<std::string> seen(static_cast<size_t>(doors));
  std::vector<double> shown(static_cast<size_t>(doors), -1);
  const double released = NowMs();
  platform::CloseExclusive(held.stream);
  int waiting = doors;
  while (waiting > 0 && NowMs() - released < 30000) {
    std::vector<pollfd> lines;
    for (const auto& door : started) lines.push_back({door->CallerDescriptor(), POLLIN, 0});
    if (poll(lines.data(), lines.size(), 100) <= 0) continue;
    const double now = NowMs();
    for (size_t index = 0; index < lines.size(); ++index) {
      if (lines[index].revents == 0) continue;
      char buffer[8192];
      const ssize_t count = read(lines[index].fd, buffer, sizeof buffer);
      if (count <= 0 || shown[index] >= 0) continue;
      seen[index].append(buffer, static_cast<size_t>(count));
      if (seen[index].find("[ENTER]") != std::string::npos) {
        shown[index] = now - released;
        --waiting;
      }
    }
  }
  if (waiting > 0) {
    std::printf("%d of %d doors showed no title\n", waiting, doors);
    return 1;
  }
  std::sort(shown.begin(), shown.end());
  std::printf("master.dat released to the title shown, %d doors: median %.2f ms, least %.2f ms, most %.2f ms\n", doors,
              shown[shown.size() / 2], shown.front(), shown.back());
  return 0;
}

int RunManyNodes(int doors, int rounds) {
  const e2e::ManyNodesRun run = e2e::RunManyNodes(doors, rounds);
  std::printf("doors %d, rounds %d, wall %.1f s\n", run.doors, rounds, run.wall_seconds);
  std::printf("picks made %d, picks kept %d\n", run.picks_made, run.picks_kept);
  std::printf("files crossed %d, downloads whole %d of %d\n", run.files_crossed, run.downloads_whole, run.doors);
  if (!run.cpu_seconds.empty()) {
    const auto [least, most] = std::minmax_element(run.cpu_seconds.begin(), run.cpu_seconds.end());
    const double mean = std::accumulate(run.cpu_seconds.begin(), run.cpu_seconds.end(), 0.0) /
                        static_cast<double>(run.cpu_seconds.size());
    std::printf("CPU per door: least %.3f s, mean %.3f s, most %.3f s\n", *least, mean, *most);
  }
  if (!run.failure.empty()) std::printf("failed: %s\n", run.failure.c_str());
  const bool sound = run.failure.empty() && run.picks_kept == run.picks_made && run.files_crossed == 0 &&
                     run.downloads_whole == run.doors;
  return sound ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--lock-release") == 0) {
    return RunLockRelease(argc > 2 ? std::max(1, std::atoi(argv[2])) : 64);
  }
  const int doors = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  return RunManyNodes(doors, rounds);
}
