// Finding the drop file: the per-node DORINFO name, the candidate names in
// their order, the drop path as a file or a directory, the search through the
// drop path, the current directory and the BBS's environment directories, and
// the newest-file rule. File names are matched without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/drop_files/drop_file.hpp"

namespace toolkit {

// A drop file chosen for reading.
struct FoundDropFile {
  bool found;
  DropFormat format;
  std::string path;
  std::string directory;
};

// The DORINFO name for a node: DORINFO0.DEF to DORINFO9.DEF, DORINFOA.DEF to
// DORINFOZ.DEF for nodes 10 to 35, DORINFO1.DEF from 36 on. Writes 13 bytes.
void PerNodeDorinfoName(uint16_t node, char name[13]);

// The path of the entry of directory whose name equals name without regard to
// case and that is a regular file open for reading (the newest of several
// spellings); empty when there is none.
std::string FindReadableFileIgnoringCase(const std::string& directory, const char* name);

// Chooses the drop file from DoorControl's drop path and node number and the
// environment; found is false when no candidate exists anywhere.
FoundDropFile FindDropFile();

}  // namespace toolkit
