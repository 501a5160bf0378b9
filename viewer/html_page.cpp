// The HTML export: every page drawn as for the terminal, written as runs of
// cells that share a colour.
#include "viewer/html_page.hpp"

#include "toolkit/screen/cp437.hpp"
#include "viewer/viewer_pages.hpp"

namespace viewer {
namespace {

// The sixteen VGA text colours, by PC colour number.
constexpr const char* kVgaPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                         "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                         "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Text for HTML, with the five characters that mean markup escaped.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The style sheet: one class per foreground and background colour, and flashing.
std::string StyleSheet() {
  std::string css =
      "body{background:#202020;color:#aaaaaa;font-family:sans-serif}"
      "h1,h2{font-weight:normal}"
      "pre.screen{display:inline-block;margin:0 0 1.5em;padding:4px;background:#000;"
      "font-family:'DejaVu Sans Mono','Cascadia Mono',Consolas,'Courier New',monospace;"
      "font-size:16px;line-height:1.17;letter-spacing:0}"
      ".k{animation:k 1s steps(1) infinite}@keyframes k{50%{color:transparent}}";
  for (int colour = 0; colour < 16; ++colour) {
    css += ".f" + std::to_string(colour) + "{color:" + kVgaPalette[colour] + "}";
  }
  for (int colour = 0; colour < 8; ++colour) {
    css += ".b" + std::to_string(colour) + "{background:" + kVgaPalette[colour] + "}";
  }
  return css;
}

// The class list of an attribute.
std::string ClassesOf(uint8_t attribute) {
  std::string classes = "f" + std::to_string(attribute & 0x0F) + " b" + std::to_string((attribute >> 4) & 0x07);
  if (attribute & 0x80) classes += " k";
  return classes;
}

// A character cell's text: its Unicode form as UTF-8, escaped.
std::string CellText(uint8_t character) {
  char utf8[4];
  return Escaped(std::string_view(utf8, toolkit::Cp437ToUtf8(character, utf8)));
}

// One screen's rows 1-23 (a file has no use for the key rows) as a pre block of colour runs.
std::string ScreenBlock(const toolkit::ScreenModel& screen) {
  std::string block = "<pre class=\"screen\">";
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    int column = 1;
    while (column <= toolkit::kScreenColumns) {
      const uint8_t attribute = screen.At(row, column).attribute;
      block += "<span class=\"" + ClassesOf(attribute) + "\">";
      for (; column <= toolkit::kScreenColumns && screen.At(row, column).attribute == attribute; ++column) {
        block += CellText(screen.At(row, column).character);
      }
      block += "</span>";
    }
    block += "\n";
  }
  return block + "</pre>\n";
}

}  // namespace

// Summary first, then the screens in menu order.
std::string BuildHtmlPage(const PacketContents& contents, std::string_view packet_name) {
  const std::string name = Escaped(packet_name);
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + name +
                     " - restaurant packet</title>\n<style>" + StyleSheet() + "</style></head>\n<body>\n<h1>" + name +
                     "</h1>\n";
  for (int screen = kSummaryPage; screen <= kLastPage; ++screen) {
    page += "<h2>" + Escaped(PageTitle(screen)) + "</h2>\n" + ScreenBlock(DrawPage(contents, screen));
  }
  return page + "</body></html>\n";
}

}  // namespace viewer
