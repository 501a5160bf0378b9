// The banner and status-line texts built from the door's notice text.
#include "door_core/door_notice.hpp"

#include <cstdio>
#include <cstring>

namespace door {

void BuildBannerText(char (&out)[kBannerWidth + 1]) {
  // "  Dinoro  " takes the first ten columns; the notice is padded with blanks to column 79.
  int notice_width = static_cast<int>(kBannerWidth - 4 - std::strlen(kProductName));
  std::snprintf(out, sizeof out, "  %s  %-*s", kProductName, notice_width, kNoticeText);
}

void BuildStatusLineNotice(char (&out)[kStatusNoticeWidth + 1]) {
  std::snprintf(out, sizeof out, "    %-*s", static_cast<int>(kStatusNoticeWidth - 4), kNoticeText);
}

}  // namespace door
