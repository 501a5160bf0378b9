// Many doors at once on many nodes from one door directory (64 unless a
// count is given), each searching, picking the one restaurant a few times
// and downloading its packet with rz: prints the picks kept, the files
// crossed between nodes' downloads and each door's CPU time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "tests/e2e/many_nodes.hpp"

int main(int argc, char** argv) {
  const int doors = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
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
