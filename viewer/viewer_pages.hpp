// The offline viewer's pages, drawn on the toolkit's 80 x 25 screen model:
// page 0 the restaurant's summary from temp.dat, pages 1 to 5 the packet's
// screens through the toolkit's ANSI and AVATAR interpreter, each with the
// viewer's two key rows below. Pure code, shared by the terminal viewer,
// its HTML export and the browser page.
#pragma once

#include <cstdint>

#include "toolkit/screen/screen_model.hpp"
#include "viewer/packet_contents.hpp"

namespace viewer {

constexpr int kSummaryPage = 0;
constexpr int kLastPage = kScreenCount;
constexpr int kQuit = -1;

// The page as the user sees it.
toolkit::ScreenModel DrawPage(const PacketContents& contents, int page);

// The page a key leads to from page: '0' the summary, '1' to '5' a screen,
// Enter or Space the next page (kQuit after the last), Q or Ctrl-C kQuit;
// any other key stays on the page.
int NextPage(int page, uint8_t key);

// The menu name of a screen page ("Restaurant Ad"), "Summary" for page 0.
const char* PageTitle(int page);

}  // namespace viewer
