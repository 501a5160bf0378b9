// The one way the door opens and closes its data files (master.dat,
// temp.dat): exclusively, waiting a bounded time while another node holds
// the file, and creating a missing file on the last attempt.
#pragma once

#include <cstdio>

#include "platform/regular_file.hpp"
#include "platform/result.hpp"

namespace data {

struct SharedFile {
  std::FILE* stream = nullptr;                          // null when no file was opened
  int handle = -1;                                      // the descriptor under the stream, -1 for none
  platform::Result result = platform::Result::kFailed;  // kAccessDenied: held by another node past the wait
};

// How long the open keeps retrying a file that another node holds.
constexpr int SharedOpenWaitSeconds = 20;
// The wait wakes the moment the other node lets go (a node holds the file
// for a moment only: a read of the table, a counter written); it also
// tries again this often, then serves the toolkit's kernel.
constexpr int SharedOpenServeEveryMilliseconds = 2;

// Opens the DOS path for reading and writing, denying every other open
// while it stays open. Mode "r+b" or "wb+": either way the stream starts at
// the beginning and the file is neither created nor cut by the mode. While
// another node holds the file, retries for up to 20 seconds, keeping the
// caller's line served; then makes one last attempt that creates the file
// when it is missing. Only a regular file is opened; with links refused
// (files of the work directory, which a packet fills) a link is neither
// opened nor written through. Says nothing on failure.
[[nodiscard]] SharedFile OpenSharedFile(const char* path, const char* mode,
                                        platform::Links links = platform::Links::kFollow);

// Closes the stream, which releases the file for the other nodes. Nothing
// happens without a stream. The SharedFile is left empty.
void CloseSharedFile(SharedFile& file);

}  // namespace data
