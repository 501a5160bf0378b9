// The drop-file write-back at exit. DoorExit first calls
// RestoreHeldBackSettings, then runs the door's exit hook, then calls
// WriteBackDropFile.
#pragma once

#include <string>

namespace toolkit {

enum class WriteBackResult {
  kNothingToWrite,  // no drop file, or a kind that is not written back
  kWritten,
  kFailed,  // the new file could not be made; the old one is left as it was
};

// Gives back the minutes the maximum time withheld at start-up and sets the
// connection speed back to the drop file's. Acts once.
void RestoreHeldBackSettings();

// Writes the drop file read at start-up back from the current settings:
// EXITINFO.BBS with its record updated, the text kinds line for line with
// their kept lines and line ends. DORINFO, CALLINFO.BBS and DOOR32.SYS are
// left alone. The new file replaces the old one only once it is complete.
WriteBackResult WriteBackDropFile();

// Replaces the file at path by contents: written to a new file beside it,
// flushed to the disk, then renamed over it. False, with the old file left
// in place, when any step fails.
bool ReplaceFileAtomically(const std::string& path, const std::string& contents);

}  // namespace toolkit
