// The control bytes of the ANSI and AVATAR streams the toolkit sends and
// reads, defined once for the output operations, the windows, the
// interpreter and the key decoders. Constants only.
#pragma once

#include <cstdint>

namespace toolkit {

inline constexpr uint8_t kBell = 7;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kFormFeed = 12;  // clears the caller's screen
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kAvatarIntroducer = 22;  // ^V: an AVATAR command code follows
inline constexpr uint8_t kAvatarRepeat = 25;      // ^Y character count
inline constexpr uint8_t kEscape = 27;            // opens an ANSI sequence; the Esc key

// The AVATAR command codes after 22 that the toolkit sends.
inline constexpr uint8_t kAvatarSetAttribute = 1;    // 22 1 attribute
inline constexpr uint8_t kAvatarCursorPosition = 8;  // 22 8 row column
inline constexpr uint8_t kAvatarClearArea = 12;      // 22 12 attribute rows columns

}  // namespace toolkit
