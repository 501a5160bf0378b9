// Readers of the line-numbered drop files whose lines are taken one for one:
// DORINFO, CHAIN.TXT, SFDOORS.DAT, CALLINFO.BBS, TRIBBS.SYS and DOOR32.SYS,
// each by its line table. Writes DoorControl and the drop-file state only.
#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/drop_files/drop_line_table.hpp"

namespace toolkit {
namespace {

// Takes the file's lines and, when it holds at least the required ones,
// reads them by the table.
bool ReadLines(const TextFile& file, int required, LineTable table) {
  if (!TakeLines(file, required)) return false;
  ReadByTable(table);
  return true;
}

}  // namespace

bool ReadDorinfo(const TextFile& file) { return ReadLines(file, 12, LineTable::kDorinfo); }

bool ReadChainTxt(const TextFile& file) { return ReadLines(file, 30, LineTable::kChainTxt); }

bool ReadSfDoorsDat(const TextFile& file) { return ReadLines(file, 32, LineTable::kSfDoorsDat); }

bool ReadCallInfoBbs(const TextFile& file) { return ReadLines(file, 31, LineTable::kCallInfoBbs); }

// Line 20 (RIP) is left out by some hosts; 19 lines are enough.
bool ReadTriBbsSys(const TextFile& file) { return ReadLines(file, 19, LineTable::kTriBbsSys); }

bool ReadDoor32Sys(const TextFile& file) { return ReadLines(file, 11, LineTable::kDoor32Sys); }

}  // namespace toolkit
