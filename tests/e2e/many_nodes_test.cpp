// Eight doors at once on eight nodes from one door directory, through
// search, pick and a real ZModem download: no pick lost, no file of one node
// in another's download, and each door's CPU time while it waits on the
// others' locks within a loose bound. bench/many_nodes runs 64.
#include "tests/e2e/many_nodes.hpp"

#include <gtest/gtest.h>

namespace {

// Far above what a door spends on its own (a few hundredths of a second):
// reached only by a door that spins while it waits for a lock.
constexpr double kCpuBoundSeconds = 2.0;

TEST(ManyNodesTest, EightDoorsSearchPickAndDownloadAtOnce) {
  const e2e::ManyNodesRun run = e2e::RunManyNodes(8, 3);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.picks_made, 24);
  EXPECT_EQ(run.picks_kept, 24);
  EXPECT_EQ(run.files_crossed, 0);
  EXPECT_EQ(run.downloads_whole, 8);
  ASSERT_EQ(run.cpu_seconds.size(), 8u);
  for (double seconds : run.cpu_seconds) {
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, kCpuBoundSeconds);
  }
}

}  // namespace
