// The drop-file write-back at exit. DoorExit first calls
// RestoreHeldBackSettings, then runs the door's exit hook, then calls
// WriteBackDropFile.
#pragma once

namespace toolkit {

enum class WriteBackResult {
  kNothingToWrite,  // no drop file, or a kind that is not written back
  kWritten,
  kFailed,  // nothing could be written, or the writing failed
};

// Gives back the minutes the maximum time withheld at start-up and sets the
// connection speed back to the drop file's. Acts once.
void RestoreHeldBackSettings();

// Writes the drop file read at start-up back from the current settings:
// EXITINFO.BBS with its record updated, the text kinds line for line with
// their kept lines and line ends. DORINFO, CALLINFO.BBS and DOOR32.SYS are
// left alone. How the result takes the drop file's place:
// ReplaceDropFileContents.
[[nodiscard]] WriteBackResult WriteBackDropFile();

}  // namespace toolkit
