// The door's bounds on what comes from outside, each named once here. The
// packets' own bounds (members per packet, bytes unpacked), which the
// unpacker and the offline viewers keep, are named in data/packet_members.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

// The largest screen file DoorSendFile sends, counted as the bytes of its
// picture (a SAUCE record at its end is not sent and not counted). A larger
// file is refused whole, as one that does not open: a screen cut off at a
// limit would leave the caller's terminal in whatever colour and position
// the cut left, and the door's own screens draw on top of it. The sample's
// largest screen is 4.3 KB; a full-screen ANSI picture is rarely above
// 20 KB, and 1 MiB leaves room for long scrolling pictures.
inline constexpr uint64_t kMaxScreenFileBytes = 1024 * 1024;

// The most bytes one kernel pass reads from the caller's line. Both bounds
// count the bytes taken off the line itself: telnet commands, and
// characters that the UTF-8 translation drops, count as much as keys.
inline constexpr size_t kMaxInputBytesPerPass = 256;

// The most bytes the kernel reads from the caller's line in one second. A
// caller who sends more (a flood, a paste of a book) finds the rest left in
// the line's buffers, where the operating system holds it back from the
// caller; the door meanwhile goes on writing its screens and counting its
// timers. Far above any typing (a fast typist gives 15 keys a second, a
// pasted search line 80 bytes), and above a 33.6k modem's 3.4 KB a second.
inline constexpr size_t kMaxInputBytesPerSecond = 4096;

}  // namespace toolkit
