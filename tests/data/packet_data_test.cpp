// A member's data unpacked as the unpacker and the terminal viewer unpack
// it: stored and deflated data, and every way the data can disagree with
// its record or pass the member bound.
#include "data/packet_data.hpp"

#include <gtest/gtest.h>

#include <string>

#include "data/zip_format.hpp"
#include "data/zip_records.hpp"
#include "tests/support/hand_built_zip.hpp"

namespace {

using data::PacketEntry;
using data::PacketProblem;

using test_support::Crc32;

std::string Deflated(const std::string& bytes) { return *data::zip::RawDeflated(bytes, 6); }

// The entry of data placed after a few bytes of header in the archive.
PacketEntry EntryOf(std::string& archive, const std::string& data, uint16_t method, const std::string& content) {
  // "HEADER" is six bytes long, which is the data_offset set below. The bytes after the data keep
  // it from ending where the archive ends, so only packed_size tells where it stops.
  archive = "HEADER" + data + "DIRECTORY";
  PacketEntry entry;
  entry.name = "menu1.ans";
  entry.method = method;
  // The checksum and the size come from content, and packed_size from data. Passing a content that
  // does not match the data gives a record that disagrees with what unpacks.
  entry.crc = Crc32(content);
  entry.packed_size = static_cast<uint32_t>(data.size());
  entry.size = static_cast<uint32_t>(content.size());
  entry.data_offset = 6;
  return entry;
}

TEST(PacketData, StoredAndDeflatedMembersUnpackAsRecorded) {
  std::string menu;
  for (int line = 0; line < 500; ++line) menu += "Pizza " + std::to_string(line) + "\r\n";
  std::string archive, bytes;
  EXPECT_EQ(data::UnpackMemberData(archive, EntryOf(archive, menu, data::zip::kStored, menu), bytes),
            PacketProblem::kNone);
  EXPECT_EQ(bytes, menu);
  const PacketEntry deflated = EntryOf(archive, Deflated(menu), data::zip::kDeflated, menu);
  EXPECT_EQ(data::UnpackMemberData(archive, deflated, bytes), PacketProblem::kNone);
  EXPECT_EQ(bytes, menu);
  // bytes still holds the menu from the call before, so the empty result below also shows that old
  // output is replaced and not added to.
  EXPECT_EQ(data::UnpackMemberData(archive, EntryOf(archive, "", data::zip::kStored, ""), bytes), PacketProblem::kNone);
  EXPECT_EQ(bytes, "");
}

TEST(PacketData, DataThatDisagreesWithItsRecordOrPassesTheBound) {
  const std::string menu(5000, 'm');
  const std::string packed = Deflated(menu);
  std::string changed = packed;
  // An XOR with a value other than zero is sure to change the byte, and the length stays the same,
  // so packed_size still fits.
  changed[packed.size() / 2] = static_cast<char>(changed[packed.size() / 2] ^ 0x21);
  // The length is 1,048,577 zero bytes, one more than 1 MiB.
  const std::string bomb = Deflated(std::string((1u << 20) + 1, '\0'));
  struct Case {
    const char* label;
    std::string data;
    uint16_t method;
    std::string content;
    uint32_t crc_change;
    int size_change;
    PacketProblem problem;
  };
  // The first two rows alter the record: the checksum by 1, or the size from 5000 to 5001 over
  // 5000 stored bytes. The other rows leave the record true to its content and spoil or swap the
  // data instead.
  const Case cases[] = {
      {"checksum", menu, data::zip::kStored, menu, 1, 0, PacketProblem::kDamaged},
      {"size claimed larger", menu, data::zip::kStored, menu, 0, 1, PacketProblem::kDamaged},
      {"deflated data changed", changed, data::zip::kDeflated, menu, 0, 0, PacketProblem::kDamaged},
      {"deflated data cut short", packed.substr(0, packed.size() - 3), data::zip::kDeflated, menu, 0, 0,
       PacketProblem::kDamaged},
      {"bytes after the stream", packed + "xyz", data::zip::kDeflated, menu, 0, 0, PacketProblem::kDamaged},
      {"no deflate stream at all", "not deflate", data::zip::kDeflated, menu, 0, 0, PacketProblem::kDamaged},
      // Claiming 100 bytes, unpacking to a byte past 1 MiB: counted from the data.
      {"more than a member may be", bomb, data::zip::kDeflated, std::string(100, '\0'), 0, 0,
       PacketProblem::kMemberTooLarge},
  };
  for (const Case& test : cases) {
    std::string archive, bytes;
    PacketEntry entry = EntryOf(archive, test.data, test.method, test.content);
    entry.crc += test.crc_change;
    // The sum is made in int so that size_change could also be negative, then turned back into the
    // unsigned field.
    entry.size = static_cast<uint32_t>(static_cast<int>(entry.size) + test.size_change);
    EXPECT_EQ(data::UnpackMemberData(archive, entry, bytes), test.problem) << test.label;
  }
}

}  // namespace
