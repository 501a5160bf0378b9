// Telnet filtering: what a raw telnet socket's bytes become, split reads too.
#include "toolkit/telnet.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Raw telnet bytes go through TelnetFilter, which removes commands from input in place, and
// doubles byte 255 on output. The filter remembers an unfinished command between calls, so one
// object must serve a whole connection, and the table test takes a new one for each row.
std::string Filter(toolkit::TelnetFilter& filter, std::string bytes) {
  size_t kept = filter.FilterInput(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  return bytes.substr(0, kept);
}

struct FilterCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(TelnetFilter, TakesCommandsOutOfInput) {
  const FilterCase cases[] = {
      {"plain keys", "abc", "abc"},
      {"doubled 255", std::string("a\xff\xff" "b"), std::string("a\xff" "b")},
      {"will echo", std::string("\xff\xfb\x01x"), "x"},
      {"do naws", std::string("\xff\xfd\x1fy"), "y"},
      {"subnegotiation", std::string("q\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0r", 11), "qr"},
      {"255 inside subnegotiation", std::string("\xff\xfa\x18\xff\xff\xff\xf0z"), "z"},
      {"cr nul", std::string("\r\0a", 3), "\ra"},
      {"cr lf stays", "\r\n", "\r\n"},
      {"nop", std::string("\xff\xf1k"), "k"},
  };
  for (const FilterCase& c : cases) {
    toolkit::TelnetFilter filter;
    EXPECT_EQ(Filter(filter, c.in), c.out) << c.name;
  }
}

TEST(TelnetFilter, ResumesACommandSplitAcrossReads) {
  // The length is given because the text holds a NUL. The literal is broken before b and c, which
  // would otherwise be read as further hex digits.
  const std::string whole = std::string("a\xff\xfa\x18\x01\xff\xf0" "b\xff\xfb\x03" "c\r\0d", 15);
  // Both ends are included, so an empty first or second read is tested too.
  for (size_t split = 0; split <= whole.size(); ++split) {
    toolkit::TelnetFilter filter;
    std::string out = Filter(filter, whole.substr(0, split));
    out += Filter(filter, whole.substr(split));
    EXPECT_EQ(out, "abc\rd") << "split at " << split;
  }
}

TEST(TelnetFilter, DoublesByte255OnOutput) {
  std::string out;
  // Each of the three 255s is doubled, so five bytes become eight.
  const uint8_t bytes[] = {'a', 255, 'b', 255, 255};
  toolkit::TelnetFilter::EscapeOutput(bytes, sizeof bytes, out);
  EXPECT_EQ(out, std::string("a\xff\xff" "b\xff\xff\xff\xff"));
}

}  // namespace
