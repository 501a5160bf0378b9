// A page of the screen model as bytes for the user's terminal: the whole
// 80 x 25 screen from its top-left corner, colours as ANSI changes, the
// characters in UTF-8 for modern terminals or as code page 437 bytes for
// BBS terminals. Pure code.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/screen/screen_model.hpp"

namespace viewer {

enum class TerminalEncoding { kUtf8, kCp437 };

// The encoding a locale's character set asks for: UTF-8 when the first set
// one of LC_ALL, LC_CTYPE and LANG (as given) names UTF-8, else code page 437.
TerminalEncoding EncodingForLocale(const char* lc_all, const char* lc_ctype, const char* lang);

// The bytes that draw the screen: every row positioned and written whole,
// the cursor hidden.
std::string RenderScreen(const toolkit::ScreenModel& screen, TerminalEncoding encoding);

// What puts the terminal back at the end: colours reset, screen cleared, cursor shown.
std::string_view TerminalRestore();

}  // namespace viewer
