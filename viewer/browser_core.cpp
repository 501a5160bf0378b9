// The viewer's pages for the browser page: this file is built for
// WebAssembly and embedded in dnrview.html. The page unpacks the members;
// everything else (the packet's layout and member rules and their messages,
// the summary, the screens through the toolkit's interpreter, the keys,
// code page 437) is the same code the terminal viewer and the door's
// unpacker run.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/packet_members.hpp"
#include "toolkit/screen/cp437.hpp"
#include "toolkit/screen/key_decoder.hpp"
#include "toolkit/screen/terminal_codes.hpp"
#include "viewer/packet_contents.hpp"
#include "viewer/viewer_pages.hpp"

namespace {

viewer::PacketContents contents;
data::PacketLayout layout;              // of the packet last checked
std::string packet_name = "This file";  // for the messages
std::string transfer_area;              // bytes passed in either direction
uint8_t cells[toolkit::kScreenColumns * toolkit::kScreenRows * 2];

// True when the index names one of the entries of the packet last checked.
bool IsEntry(int32_t index) { return index >= 0 && static_cast<size_t>(index) < layout.entries.size(); }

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

// Checks the packet whose bytes are in the area by the packet rules (its
// layout, every member's name, type and size); the problem number, 0 for
// none. The entries are kept for the page, which unpacks them.
EXPORT(check_archive) int32_t CheckArchive() {
  layout = data::ReadPacketLayout(transfer_area);
  return static_cast<int32_t>(layout.problem);
}

// The name of the member the problem concerns, left in the area; its length.
EXPORT(problem_member) uint32_t ProblemMember() {
  transfer_area = layout.member;
  return static_cast<uint32_t>(transfer_area.size());
}

// An entry's recorded name, left in the area; its length.
EXPORT(entry_name) uint32_t EntryName(int32_t index) {
  transfer_area = IsEntry(index) ? layout.entries[static_cast<size_t>(index)].name : std::string();
  return static_cast<uint32_t>(transfer_area.size());
}

EXPORT(entry_count) int32_t EntryCount() { return static_cast<int32_t>(layout.entries.size()); }

// The slot an entry fills: 0 temp.dat, 1-5 a screen, -1 none (a directory entry among them).
EXPORT(entry_slot) int32_t EntrySlot(int32_t index) {
  if (!IsEntry(index)) return -1;
  const data::PacketEntry& entry = layout.entries[static_cast<size_t>(index)];
  return entry.directory ? -1 : viewer::MemberSlot(entry.name);
}

// One number of an entry: 0 where its data begins, 1 its packed size, 2
// its size, 3 its CRC, 4 its method.
EXPORT(entry_field) double EntryField(int32_t index, int32_t field) {
  if (!IsEntry(index)) return -1;
  const data::PacketEntry& entry = layout.entries[static_cast<size_t>(index)];
  switch (field) {
    case 0: return static_cast<double>(entry.data_offset);
    case 1: return entry.packed_size;
    case 2: return entry.size;
    case 3: return entry.crc;
    case 4: return entry.method;
    default: return -1;
  }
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
