// Many doors at once on many nodes from one door directory: each caller
// searches, picks the one restaurant (every door counting its picks in
// master.dat at the same time) and downloads its packet with a real
// ZModem receiver. What came of it: the picks kept, the files of one node
// found in another node's download, and each door's CPU time.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ManyNodesRun {
  int doors = 0;
  int picks_made = 0;
  int picks_kept = 0;               // the restaurant's counter in master.dat afterwards
  int files_crossed = 0;            // downloads whose host page belongs to another node
  int downloads_whole = 0;          // downloads holding the packet and temp.dat, the host page the node's own
  std::vector<double> cpu_seconds;  // each door's user and system time, at its way out
  double wall_seconds = 0;
  std::string failure;  // empty when every step of every door came as awaited
};

// Runs the doors on nodes 1 to doors, each picking rounds times.
ManyNodesRun RunManyNodes(int doors, int rounds);

}  // namespace e2e
