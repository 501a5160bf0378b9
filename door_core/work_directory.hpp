// The node's work directory, ".\temp\" followed by the node number: created
// at start-up, emptied before each unpacking and when the door ends.
#pragma once

namespace door {

// ".\temp\" and up to five digits of the node number, terminated.
extern char WorkDirectory[13];

// Builds WorkDirectory from the toolkit's NodeNumber, remembers the door's
// directory (the current one) and the work directory as absolute paths, and
// creates the work directory's last level. A failure (it exists already, or
// .\temp is missing) is not reported; a work directory that is a link or no
// directory at all is reported to the sysop on standard error.
void CreateWorkDirectory();

// True when the work directory is there as a directory of its own (not a
// link, nor any other kind of entry): the only kind the door unpacks into,
// packs from or empties.
bool WorkDirectoryUsable();

// Deletes the plain files of the work directory (hidden files, directories
// and anything that is not a regular file stay; links are removed, never
// followed) and makes the door's directory current again. Works by the
// absolute paths fixed at start-up, so it is right even while the work
// directory is current. When the work directory cannot be entered, or is a
// link, nothing is deleted.
void EmptyWorkDirectory();

// The door's before-exit hook: empties the work directory.
void CleanUpOnExit();

}  // namespace door
