// A page of the screen model as bytes for the user's terminal: its rows
// placed anywhere on a larger terminal, colours as ANSI changes, the
// characters in UTF-8 for modern terminals or as code page 437 bytes for
// BBS terminals; the locale's choice of the two; the terminal taken into
// its alternate screen and given back. Pure code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/screen/screen_model.hpp"

namespace viewer {

enum class TerminalEncoding { kUtf8, kCp437 };

// The encoding a locale's character set asks for, from the first set one
// of LC_ALL, LC_CTYPE and LANG (as given): UTF-8 when it names UTF-8, code
// page 437 for another character set. None when no variable is set or the
// first names the C or POSIX locale, which say nothing of the terminal
// (the terminal is then asked).
std::optional<TerminalEncoding> EncodingForLocale(const char* lc_all, const char* lc_ctype, const char* lang);

// The bytes that draw rows 1 to rows of the screen with its top-left cell
// at (top, left) of the terminal: every row positioned and written whole,
// the cursor hidden.
std::string RenderScreen(const toolkit::ScreenModel& screen, TerminalEncoding encoding, int rows = toolkit::kScreenRows,
                         int top = 1, int left = 1);

// What takes the terminal at the start: the alternate screen (the user's
// screen is kept), cleared, the cursor hidden.
std::string_view TerminalTake();

// What blanks the whole terminal before a page is placed on it anew.
std::string_view TerminalClear();

// What puts the terminal back at the end: colours reset, cursor shown, the
// user's own screen back from behind the alternate one.
std::string_view TerminalRestore();

}  // namespace viewer
