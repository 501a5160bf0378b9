// Putting the written-back drop file in place of the BBS's: through any links
// to the file they lead to, with its owner, group and mode kept, by a rename
// where the directory allows one and in place where it does not, and never
// into a file the door may not write. Also the clean-up of the temporaries a
// killed door left behind.
#pragma once

#include <string>

namespace toolkit {

// Puts the contents into the drop file at path. The file the path leads to
// (the end of its symbolic links) is replaced by a new file renamed over it
// when that file can carry the same owner, group and mode and the old one has
// no other hard link; otherwise it is rewritten in place. A file that is not
// a regular file, that the door cannot open for writing, or that grants
// nobody write permission is left as it is. False when nothing was written
// or the writing failed.
[[nodiscard]] bool ReplaceDropFileContents(const std::string& path, const std::string& contents);

// Removes the temporaries of the write-back's own naming ("DOOR.SYS.dinoro-"
// and a process number) beside the file the path leads to, when the process
// that made them is gone.
void RemoveStaleWriteBackFiles(const std::string& path);

// Test seam: called once the new file is complete and before it takes the
// drop file's place (null for none).
void SetBeforePlacingHookForTest(void (*hook)());

}  // namespace toolkit
