// The node's work directory, ".\temp\" followed by the node number: created
// at start-up and held under a lock for the door's lifetime, emptied before
// each unpacking and when the door ends.
#pragma once

#include <cstddef>

namespace door {

// ".\temp\", up to five digits of the node number and a letter, terminated.
inline constexpr size_t kWorkDirectorySize = 14;
extern char WorkDirectory[kWorkDirectorySize];

// Builds WorkDirectory from the toolkit's NodeNumber, remembers the door's
// directory (the current one) and the work directory as absolute paths,
// creates the work directory's last level and locks it. When another live
// door holds the node's directory (two doors started with one node number),
// this door takes the first free one of ".\temp\7b" to ".\temp\7z" (for
// node 7) instead and says so on standard error and in the sysop's log; the
// directories are never shared. A failure to create (it exists already, or
// .\temp is missing) is not reported; a work directory that is a link or no
// directory at all is reported to the sysop on standard error and in the log.
void CreateWorkDirectory();

// True when the work directory is this door's and there as a directory of
// its own (not a link, nor any other kind of entry): the only kind the door
// unpacks into, packs from or empties.
bool WorkDirectoryUsable();

// Deletes the plain files of the work directory (hidden files, directories
// and anything that is not a regular file stay; links are removed, never
// followed) and makes the door's directory current again. Works by the
// absolute paths fixed at start-up, so it is right even while the work
// directory is current. When the work directory cannot be entered, or is a
// link, nothing is deleted.
void EmptyWorkDirectory();

// Makes the door's directory (fixed at start-up) current again, after work
// in the work directory: every later relative path depends on it, so a
// failure is told in the sysop's log.
void ReturnToDoorDirectory();

// The door's before-exit hook: empties the work directory.
void CleanUpOnExit();

}  // namespace door
