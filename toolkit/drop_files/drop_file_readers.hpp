// The readers of the drop-file formats: each takes a file already read (text
// lines, or the path of a binary record), copies its values into DoorControl
// and its lines into the drop-file state, and says whether it was read.
#pragma once

#include <string>

#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/drop_files/drop_file_text.hpp"

namespace toolkit {

// DORINFO files, 12 lines.
bool ReadDorinfo(const TextFile& file);
// CHAIN.TXT, 30 lines.
bool ReadChainTxt(const TextFile& file);
// SFDOORS.DAT under any of its names, 32 lines and up to 7 more.
bool ReadSfDoorsDat(const TextFile& file);
// CALLINFO.BBS, 31 lines.
bool ReadCallInfoBbs(const TextFile& file);
// TRIBBS.SYS, 19 lines and the RIP line 20 when present.
bool ReadTriBbsSys(const TextFile& file);
// DOOR.SYS in its standard (31- or 52-line) or short form; the kind read, or none.
DropFileKind ReadDoorSys(const TextFile& file);
// DOOR32.SYS, 11 lines.
bool ReadDoor32Sys(const TextFile& file);
// EXITINFO.BBS with DORINFO1.DEF from the same directory; the kind read, or none.
DropFileKind ReadExitInfo(const std::string& path, const std::string& directory);

}  // namespace toolkit
