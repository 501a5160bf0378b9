// Packet names: only plain DOS base names are handed out.
#include "data/packet_name.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs a table of stored names through data::PacketBaseName and checks both its verdict and the
// text it leaves behind. Each row's bytes are copied into a fresh record, so the rows are
// independent of one another.
struct Case {
  const char* what;
  std::string stored;  // the 8 stored bytes (shorter ones are zero-padded)
  bool usable;
  const char* base_name;
};

TEST(PacketBaseName, AcceptsPlainDosNamesOnly) {
  // Rows with zero bytes pass the length 8 explicitly, since a std::string built from the bare
  // literal would end at the first zero: "AB\0../xy" would shrink to "AB".
  const Case cases[] = {
      {"short, terminated", std::string("PIZZA\0\0\0", 8), true, "PIZZA"},
      {"all 8 bytes, no terminator", "CRABSHAK", true, "CRABSHAK"},
      {"bytes after the terminator ignored", std::string("AB\0../xy", 8), true, "AB"},
      {"DOS punctuation", "!#$%&'()", true, "!#$%&'()"},
      {"more punctuation", "-@^_`{}~", true, "-@^_`{}~"},
      {"digits and lower case", "route66a", true, "route66a"},
      {"empty", std::string(8, '\0'), false, ""},
      {"parent path", std::string("../x\0\0\0\0", 8), false, ""},
      {"blank", std::string("A B\0\0\0\0\0", 8), false, ""},
      {"dot", std::string("A.B\0\0\0\0\0", 8), false, ""},
      {"control character", std::string("\x01\0\0\0\0\0\0\0", 8), false, ""},
      {"backslash", std::string("A\\B\0\0\0\0\0", 8), false, ""},
      {"slash", std::string("A/B\0\0\0\0\0", 8), false, ""},
      {"byte of 128 or more", std::string("CAF\xC9\0\0\0\0", 8), false, ""},
      {"wildcard", std::string("A*\0\0\0\0\0\0", 8), false, ""},
      {"shell metacharacter", std::string("A;B|C\0\0\0", 8), false, ""},
      {"blank at the end", std::string("ABCDEFG ", 8), false, ""},
  };
  for (const Case& c : cases) {
    data::RestaurantRecord record;
    // Copies exactly 8 bytes, so a row must hold at least that many; "CRABSHAK" fills them without
    // a terminator.
    std::memcpy(record.PacketName, c.stored.data(), 8);
    // Starts non-empty so that a refused name passes only if the call itself clears the text.
    data::PacketBaseNameText out = "garbage";
    EXPECT_EQ(data::PacketBaseName(record, out), c.usable) << c.what;
    EXPECT_STREQ(out, c.base_name) << c.what;
  }
}

}  // namespace
