// The guide tool's archives, member by member: a member that deflating
// shrinks is deflated at the highest level and says so, one it would not
// shrink is stored; only a name that is UTF-8 beyond ASCII is marked UTF-8
// (a code page 437 name goes in as its bytes).
#include "tools/zip_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/little_endian.hpp"

namespace {

TEST(ZipWriter, EachMembersMethodAndNameFlagsInItsRecords) {
  const struct {
    const char* label;
    std::string name;
    std::string bytes;
    uint16_t flags;
    uint16_t method;
  } cases[] = {
      {"ASCII name, shrinks", "menu1.ans", std::string(1000, 'x'), 0x0002, 8},
      {"ASCII name, would not shrink", "temp.dat", "x", 0x0000, 0},
      {"UTF-8 name", "caf\xc3\xa9.ans", "x", 0x0800, 0},
      {"UTF-8 name, shrinks", "caf\xc3\xa9.ans", std::string(1000, 'x'), 0x0802, 8},
      {"code page 437 name", "caf\x82.ans", "x", 0x0000, 0},
      {"UTF-8 cut short", "caf\xc3", "x", 0x0000, 0},
  };
  for (const auto& test : cases) {
    const std::string archive = *tools::BuildZip({tools::ZipMember{test.name, test.bytes, 0}}, 0);
    // The local header's flags and method at 6 and 8; the directory entry's at 8 and 10.
    const size_t entry = archive.find("PK\x01\x02");
    ASSERT_NE(entry, std::string::npos) << test.label;
    for (size_t flags_at : {size_t{6}, entry + 8}) {
      const auto* field = reinterpret_cast<const uint8_t*>(archive.data() + flags_at);
      EXPECT_EQ(platform::Get16(field), test.flags) << test.label;
      EXPECT_EQ(platform::Get16(field + 2), test.method) << test.label;
    }
  }
}

}  // namespace
