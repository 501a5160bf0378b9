// The EXITINFO.BBS record: its layouts by size and the settings it carries,
// for the write-back (reading is in drop_file_readers.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/drop_files/drop_file.hpp"

namespace toolkit {

// The bytes written back for a layout: 476, 644, 1493 or 2363 (0 for other kinds).
size_t ExitInfoWrittenSize(DropFileKind kind);

// The record to write back: the record as read with the current settings put
// in and, below the 2363-byte layout, the time used lowered by
// minutes_granted and the 16-bit value at byte 435 raised by it (the
// 2363-byte layout's time used is not mapped and comes back unchanged).
std::string ExitInfoRecordForWriteBack(int minutes_granted);

}  // namespace toolkit
