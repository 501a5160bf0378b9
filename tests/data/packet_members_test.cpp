// The packet rules the unpacker and the offline viewers share: member
// names and sizes, and the archive's layout read from its bytes.
#include "data/packet_members.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hand_built_zip.hpp"

namespace {

using data::PacketProblem;
using test_support::BuildZip;
using test_support::FirstDirectoryEntry;
using test_support::PatchField;

TEST(PacketMembers, NamesAndSizes) {
  struct Case {
    const char* name;
    uint64_t size;
    PacketProblem problem;
  };
  // A trailing '/' makes a directory entry, so ".git/" passes where ".hidden" does not; a trailing
  // backslash does not count as one. The reserved rows turn on the last component: a leading dot,
  // or an ending of ".dnr" in either case. "ROSA.dnr.txt" ends otherwise and "dnr" has no dot, so
  // both pass.
  const Case cases[] = {
      {"restad.ans", 10, PacketProblem::kNone},
      {"TEMP.DAT", 136, PacketProblem::kNone},
      {"readme.txt", 1 << 20, PacketProblem::kNone},  // exactly the limit
      {"menu1.ans", (1 << 20) + 1, PacketProblem::kMemberTooLarge},
      {"extra/notes.txt", 5, PacketProblem::kNone},  // unpacked flat as notes.txt
      {"sub/", 0, PacketProblem::kNone},             // a directory entry: nothing unpacked
      {".git/", 0, PacketProblem::kNone},
      {"..", 0, PacketProblem::kUnsafeName},
      {"../x", 0, PacketProblem::kUnsafeName},
      {"a/../../x", 0, PacketProblem::kUnsafeName},
      {"a\\..\\x", 0, PacketProblem::kUnsafeName},
      {"..x/y..", 0, PacketProblem::kNone},  // dots inside a name climb nothing
      {"/etc/passwd", 0, PacketProblem::kUnsafeName},
      {"\\DOS\\X", 0, PacketProblem::kUnsafeName},
      {"C:X.ANS", 0, PacketProblem::kUnsafeName},
      {"bell\a.ans", 0, PacketProblem::kUnsafeName},
      {"del\x7F", 0, PacketProblem::kUnsafeName},
      {"", 0, PacketProblem::kUnsafeName},
      {"folder\\", 0, PacketProblem::kUnsafeName},       // a file of no name
      {"../big", 1u << 30, PacketProblem::kUnsafeName},  // the name is the worse news
      {".hidden", 0, PacketProblem::kReservedName},
      {"sub/.profile", 0, PacketProblem::kReservedName},
      {"ROSA.dnr", 0, PacketProblem::kReservedName},
      {"sub\\other.DNR", 0, PacketProblem::kReservedName},
      {"ROSA.dnr.txt", 0, PacketProblem::kNone},
      {"dnr", 0, PacketProblem::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(data::CheckMember(c.name, c.size), c.problem) << c.name;
}

TEST(PacketMembers, PathsThatLeaveTheirDirectory) {
  // "a/../b" would end up inside the directory again, yet it is refused: a ".." component counts
  // wherever it stands, without working out where the path leads.
  for (const char* path : {"", "/x", "\\x", "C:x", "..", "a\\..\\..\\b", "a/../b"}) {
    EXPECT_TRUE(data::LeavesDirectory(path)) << path;
  }
  for (const char* path : {".\\packet\\PIZZA.dnr", "temp/3", "...", "a..b"})
    EXPECT_FALSE(data::LeavesDirectory(path)) << path;
}

TEST(PacketLayout, AGoodArchiveGivesEveryEntryAndWhereItsDataLies) {
  const std::string archive = BuildZip({{"restad.ans", "advert", 0100644}, {"sub/", "", 040755}, {"map.ans", "m", 0}});
  const data::PacketLayout layout = data::ReadPacketLayout(archive);
  ASSERT_EQ(layout.problem, PacketProblem::kNone) << layout.member;
  // This has to stop the test on a wrong count, because the lines below index entries 0 to 2.
  ASSERT_EQ(layout.entries.size(), 3u);
  EXPECT_EQ(layout.entries[0].name, "restad.ans");
  // The offset is checked by reading the archive at that place, so the test holds no header
  // lengths of its own.
  EXPECT_EQ(archive.substr(layout.entries[0].data_offset, layout.entries[0].packed_size), "advert");
  EXPECT_TRUE(layout.entries[1].directory);
  EXPECT_EQ(archive.substr(layout.entries[2].data_offset, 1), "m");
  EXPECT_EQ(layout.entries[2].method, 0);
  EXPECT_EQ(layout.entries[2].size, 1u);
}

// The archive with one field changed.
std::string Patched(std::string archive, size_t offset, uint32_t value, int width) {
  // The archive is a copy, so the caller's string stays good for the next case and calls can be
  // nested to change two fields.
  PatchField(archive, offset, value, width);
  return archive;
}

TEST(PacketLayout, RefusalsWithTheProblemAndTheMemberNamed) {
  const std::string good = BuildZip({{"restad.ans", "advert", 0100644}});
  const size_t entry = FirstDirectoryEntry(good);
  const size_t end = good.find("PK\x05\x06");
  struct Case {
    const char* label;
    std::string archive;
    PacketProblem problem;
    std::string member;
  };
  std::vector<test_support::ZipMember> many;
  // One byte each keeps the total tiny, so only the number of members can be the reason for
  // refusal.
  for (int i = 0; i < 65; ++i) many.push_back({"f" + std::to_string(i), "x", 0100644});
  std::vector<test_support::ZipMember> large;
  // Each member will claim exactly 1 MiB, which is allowed for one member; only the sum of 17 MiB
  // is too much.
  for (int i = 0; i < 17; ++i) large.push_back({"f" + std::to_string(i), "", 0100644});
  std::string claims_large = BuildZip(large);
  // The fields are overwritten in place, so nothing moves and the offsets in the directory stay
  // right. The search goes on 4 bytes further, past the signature just found.
  for (size_t at = claims_large.find("PK\x01\x02"); at != std::string::npos;
       at = claims_large.find("PK\x01\x02", at + 4)) {
    PatchField(claims_large, at + 24, 1u << 20, 4);
    uint32_t local = 0;
    // The offset is stored lowest byte first, so it is read from byte 3 down: 2A 01 00 00 gives
    // 0x12A, or 298. The cast to uint8_t keeps a byte above 0x7F from being sign-extended into the
    // higher bits.
    for (int byte = 3; byte >= 0; --byte) local = (local << 8) | static_cast<uint8_t>(claims_large[at + 42 + byte]);
    // The local header must claim the same size, or the archive would be refused as damaged before
    // the sum mattered, as in the "local size differs" case.
    PatchField(claims_large, local + 22u, 1u << 20, 4);
  }
  // A member is named only when one entry is at fault; trouble with the archive as a whole leaves
  // the name empty. Plain offsets such as 22 reach into the first local header, which starts at
  // byte 0. "data past the directory" sets both copies of the packed size to 600, so that they
  // still agree. The last row has no end record either, so its result requires the size limit to
  // be tested before the search for one.
  const Case cases[] = {
      {"empty", "", PacketProblem::kNotAZip, ""},
      {"no end record", good.substr(0, end), PacketProblem::kNotAZip, ""},
      {"bytes after the end record", good + "x", PacketProblem::kDamaged, ""},
      {"bytes before", "x" + good, PacketProblem::kDamaged, ""},
      {"split", Patched(good, end + 4, 1, 2), PacketProblem::kDamaged, ""},
      {"directory too short", Patched(good, end + 12, 10, 4), PacketProblem::kDamaged, ""},
      {"encrypted", Patched(good, entry + 8, 1, 2), PacketProblem::kDamaged, "restad.ans"},
      {"bzip2", Patched(good, entry + 10, 12, 2), PacketProblem::kDamaged, "restad.ans"},
      {"ZIP64 size", Patched(good, entry + 24, 0xFFFFFFFF, 4), PacketProblem::kDamaged, "restad.ans"},
      {"local header elsewhere", Patched(good, entry + 42, 5, 4), PacketProblem::kDamaged, "restad.ans"},
      {"local size differs", Patched(good, 22, 5, 4), PacketProblem::kDamaged, "restad.ans"},
      {"local flags differ", Patched(good, 6, 2, 2), PacketProblem::kDamaged, "restad.ans"},
      {"data past the directory", Patched(Patched(good, 18, 600, 4), entry + 20, 600, 4), PacketProblem::kDamaged,
       "restad.ans"},
      {"link", Patched(good, entry + 38, 0120777u << 16, 4), PacketProblem::kNotPlainFile, "restad.ans"},
      {"65 members", BuildZip(many), PacketProblem::kTooManyMembers, ""},
      {"17 MiB claimed", claims_large, PacketProblem::kTooMuchToUnpack, ""},
      {"larger than a packet", std::string((16u << 20) + 1, '\0'), PacketProblem::kPacketTooLarge, ""},
  };
  for (const Case& c : cases) {
    const data::PacketLayout layout = data::ReadPacketLayout(c.archive);
    EXPECT_EQ(layout.problem, c.problem) << c.label;
    EXPECT_EQ(layout.member, c.member) << c.label;
  }
}

TEST(PacketLayout, EntriesThatShareDataAreRefused) {
  const std::string single = BuildZip({{"restad.ans", std::string(1000, 'A'), 0100644}});
  // The call with 1 is the control: the same helper and archive must be accepted, so the refusal
  // with 2 comes from the sharing.
  EXPECT_EQ(data::ReadPacketLayout(test_support::WithSharedEntries(single, 1)).problem, PacketProblem::kNone);
  EXPECT_EQ(data::ReadPacketLayout(test_support::WithSharedEntries(single, 2)).problem, PacketProblem::kSharedData);
}

}  // namespace
