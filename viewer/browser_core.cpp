// The viewer's pages for the browser page: this file is built for
// WebAssembly and embedded in dnrview.html. The page reads the zip and
// unpacks the members; everything else (the member rules and messages, the
// summary, the screens through the toolkit's interpreter, the keys, code
// page 437) is the same code the terminal viewer runs.
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/kernel/key_decoder.hpp"
#include "toolkit/screen/cp437.hpp"
#include "toolkit/screen/terminal_codes.hpp"
#include "viewer/packet_contents.hpp"
#include "viewer/viewer_pages.hpp"

namespace {

viewer::PacketContents contents;
std::string packet_name = "This file";  // for the messages
std::string transfer_area;              // bytes passed in either direction
uint8_t cells[toolkit::kScreenColumns * toolkit::kScreenRows * 2];

}  // namespace

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Room for length bytes that the page writes (a member, a name); its address.
EXPORT(area) char* Area(uint32_t length) {
  transfer_area.assign(length, '\0');
  return transfer_area.data();
}

// Forgets the packet shown before; the area names the new one.
EXPORT(reset) void Reset() {
  contents = viewer::PacketContents{};
  packet_name = transfer_area;
}

// The slot of the member named in the area: 0 temp.dat, 1-5 a screen, -1 none.
EXPORT(member_slot) int32_t MemberSlot() { return viewer::MemberSlot(transfer_area); }

// The rules for the member named in the area with the size: the problem number, 0 for none.
EXPORT(check_member) int32_t CheckMember(double size) {
  return static_cast<int32_t>(viewer::CheckMember(transfer_area, static_cast<uint64_t>(size)));
}

// Keeps the area's bytes as the member of the slot.
EXPORT(keep_member) void KeepMember(int32_t slot) {
  if (slot == 0) contents.summary = transfer_area;
  if (slot >= 1 && slot <= viewer::kScreenCount) contents.screens[static_cast<size_t>(slot - 1)] = transfer_area;
}

// The message of a problem about the member named in the area, left in the area; its length.
EXPORT(problem_message) uint32_t ProblemMessage(int32_t problem) {
  transfer_area = viewer::ProblemMessage(static_cast<viewer::PacketProblem>(problem), packet_name, transfer_area);
  return static_cast<uint32_t>(transfer_area.size());
}

// The area's address (after problem_message).
EXPORT(area_address) const char* AreaAddress() { return transfer_area.data(); }

// Draws a page into the cell array: character and attribute per cell, row by row; its address.
EXPORT(draw_page) const uint8_t* DrawPage(int32_t page) {
  const toolkit::ScreenModel screen = viewer::DrawPage(contents, page);
  uint8_t* cell = cells;
  for (int row = 1; row <= toolkit::kScreenRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      *cell++ = screen.At(row, column).character;
      *cell++ = screen.At(row, column).attribute;
    }
  }
  return cells;
}

EXPORT(next_page) int32_t NextPage(int32_t page, int32_t key) { return viewer::NextPage(page, key); }

// The viewer's key code of the browser's key name in the area ("ArrowRight",
// "Enter", "b"), -1 for a key of no use here.
EXPORT(key_of_name) int32_t KeyOfName() {
  struct Named {
    std::string_view name;
    int32_t key;
  };
  static constexpr Named kNamed[] = {
      {"Enter", '\r'},
      {"Escape", toolkit::kEscape},
      {"Backspace", '\b'},
      {"ArrowUp", toolkit::kKeyUp},
      {"ArrowDown", toolkit::kKeyDown},
      {"ArrowRight", toolkit::kKeyRight},
      {"ArrowLeft", toolkit::kKeyLeft},
      {"Home", toolkit::kKeyHome},
      {"End", toolkit::kKeyEnd},
      {"PageUp", toolkit::kKeyPageUp},
      {"PageDown", toolkit::kKeyPageDown},
  };
  for (const Named& named : kNamed) {
    if (transfer_area == named.name) return named.key;
  }
  return transfer_area.size() == 1 ? static_cast<uint8_t>(transfer_area[0]) : -1;
}

EXPORT(cp437_unicode) uint32_t Cp437Unicode(int32_t byte) {
  return toolkit::Cp437ToUnicode(static_cast<uint8_t>(byte));
}
