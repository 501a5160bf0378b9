// The door's own notice text and the two lines built from it: the banner of
// the main screen and the notice on the sysop's status-line key page.
// Pure text; touches nothing.
#pragma once

#include <cstddef>

namespace door {

inline constexpr char kProductName[] = "Dinoro";
inline constexpr char kNoticeText[] = "Your guide to dining out  -  Release 0896";

// The banner is exactly 79 characters, the status-line notice exactly 78.
inline constexpr size_t kBannerWidth = 79;
inline constexpr size_t kStatusNoticeWidth = 78;

// "  Dinoro  " + notice + blanks up to column 79 (at least two close it).
static_assert(2 + sizeof kProductName - 1 + 2 + sizeof kNoticeText - 1 + 2 <= kBannerWidth);
// Four blanks + notice + blanks up to the 78th column.
static_assert(4 + sizeof kNoticeText - 1 <= kStatusNoticeWidth);

// Writes the 79-character banner text, zero-terminated, into out.
void BuildBannerText(char (&out)[kBannerWidth + 1]);

// Writes the 78-character status-line notice, zero-terminated, into out.
void BuildStatusLineNotice(char (&out)[kStatusNoticeWidth + 1]);

}  // namespace door
