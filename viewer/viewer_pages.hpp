// The offline viewer's pages, drawn on the toolkit's 80 x 25 screen model:
// page 0 the restaurant's summary from temp.dat, pages 1 to 5 the packet's
// screens through the toolkit's ANSI and AVATAR interpreter, each with the
// viewer's key rows below: the page's title on row 24 and the keys on row
// 25, or both on row 24 for a terminal of 24 lines. Pure code, shared by the
// terminal viewer, its HTML export and the browser page.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/screen/screen_model.hpp"
#include "viewer/packet_contents.hpp"

namespace viewer {

constexpr int kSummaryPage = 0;
constexpr int kLastPage = kScreenCount;
constexpr int kQuit = -1;

// The rows a page takes: the 23 of the screen and the two key rows, or one
// key row holding both the title and the keys.
constexpr int kPageRows = toolkit::kScreenRows;
constexpr int kShortPageRows = toolkit::kScreenRows - 1;

// The page as the user sees it, on rows 1 to rows (kPageRows or
// kShortPageRows). A hint, when not empty, stands at the right of the
// title row.
toolkit::ScreenModel DrawPage(const PacketContents& contents, int page, int rows = kPageRows,
                              std::string_view hint = {});

// The page a key (a byte, or a toolkit::Key code for the cursor keys)
// leads to from page: '0' the summary, '1' to '5' a screen; Enter, Space,
// Right, Down and Page Down the next page, Left, Up, Page Up, B and
// Backspace the previous one (each stays on the last or first page); Home
// the summary, End the last page; Esc, Q and Ctrl-C kQuit. Any other key
// stays on the page.
int NextPage(int page, int key);

// The menu name of a screen page ("Restaurant Ad"), "Summary" for page 0.
const char* PageTitle(int page);

}  // namespace viewer
