// The picture of a screen file: the file without the SAUCE record (and its
// comment block) that art tools put at its end behind a Ctrl-Z. The door
// sends and draws only the picture; the offline viewer and the guide tool's
// pictures draw the same. Pure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace toolkit {

// The most bytes a SAUCE record and its comment block take at a file's end:
// the record, "COMNT" and up to 255 comment lines of 64, and the Ctrl-Z.
inline constexpr size_t kSauceTailSize = 128 + 5 + 64 * 255 + 1;

// How many bytes of a screen file are its picture: the file up to the
// Ctrl-Z before a SAUCE record (and its comment block) at its end, or the
// whole file when its last 128 bytes are no SAUCE record. tail is the
// file's last bytes (at most kSauceTailSize), file_size its full size.
uint64_t ScreenFilePictureSize(std::string_view tail, uint64_t file_size);

// The picture of a screen file held whole in memory.
std::string_view ScreenFilePicture(std::string_view file);

}  // namespace toolkit
