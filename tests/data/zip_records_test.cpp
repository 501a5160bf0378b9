// The records the packer writes around each member: exact bytes where the
// layout is fixed, and archives laid out with them read back by the packet
// reader as written.
#include "data/zip_records.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "data/packet_members.hpp"
#include "data/zip_format.hpp"
#include "tests/support/hand_built_zip.hpp"
#include "tests/support/time_zone.hpp"

namespace {

using data::zip::MemberRecord;

using test_support::Crc32;

// A stored member of the bytes at the offset.
MemberRecord StoredMember(const char* name, const std::string& bytes, uint32_t offset) {
  MemberRecord member;
  member.name = name;
  member.method = data::zip::kStored;
  member.crc = Crc32(bytes);
  // A stored member is not compressed, so both sizes are the length of the bytes.
  member.packed_size = member.size = static_cast<uint32_t>(bytes.size());
  member.dos_time = 0x4823;
  member.dos_date = 0x5e22;
  // Octal for a regular file with mode 0644. It is 0x81A4 in hex and appears in the directory
  // entry as the bytes a4 81.
  member.unix_mode = 0100644;
  member.header_offset = offset;
  return member;
}

TEST(ZipRecords, DirectoryEntryAndEndRecordBytes) {
  const MemberRecord member = StoredMember("T.TXT", "hello\n", 0x10);
  const std::string entry = data::zip::DirectoryEntry(member);
  // The pieces are built with explicit lengths because they contain zero bytes, at which a plain C
  // string would end. 16 + 16 + 14 makes the 46 fixed bytes ahead of the name.
  const std::string expected = std::string("PK\x01\x02\x3f\x03\x0a\x00\x00\x00\x00\x00\x23\x48\x22\x5e", 16) +
                               std::string("\x20\x30\x3a\x36\x06\x00\x00\x00\x06\x00\x00\x00\x05\x00\x00\x00", 16) +
                               std::string("\x00\x00\x00\x00\x00\x00\x00\x00\xa4\x81\x10\x00\x00\x00", 14) + "T.TXT";
  EXPECT_EQ(entry, expected);
  // The fixed part of the header is followed by the five characters of "T.TXT".
  EXPECT_EQ(data::zip::LocalHeader(member).size(), data::zip::kLocalHeaderSize + 5);
  // The count appears twice, for this disk and for the whole archive, then come the directory's
  // size and its offset, low byte first.
  EXPECT_EQ(data::zip::EndRecord(2, 0x5c, 0x1234),
            std::string("PK\x05\x06\x00\x00\x00\x00\x02\x00\x02\x00\x5c\x00\x00\x00\x34\x12\x00\x00\x00\x00", 22));
}

TEST(ZipRecords, AnArchiveLaidOutWithThemIsReadBackAsWritten) {
  const std::string first = "an advert", second(300, 'x');
  std::string archive;
  const MemberRecord a = StoredMember("restad.ans", first, 0);
  archive += data::zip::LocalHeader(a) + first;
  // The offset is the archive's length after the first member and before this one's header is
  // added, which is where that header will start.
  const MemberRecord b = StoredMember("temp.dat", second, static_cast<uint32_t>(archive.size()));
  archive += data::zip::LocalHeader(b) + second;
  const std::string directory = data::zip::DirectoryEntry(a) + data::zip::DirectoryEntry(b);
  // Has to be taken before the directory is appended, because the end record must point at the
  // directory's first byte.
  const auto directory_offset = static_cast<uint32_t>(archive.size());
  archive += directory + data::zip::EndRecord(2, static_cast<uint32_t>(directory.size()), directory_offset);

  const data::PacketLayout layout = data::ReadPacketLayout(archive);
  ASSERT_EQ(layout.problem, data::PacketProblem::kNone);
  ASSERT_EQ(layout.entries.size(), 2u);
  EXPECT_EQ(layout.entries[1].name, "temp.dat");
  EXPECT_EQ(layout.entries[1].crc, b.crc);
  EXPECT_EQ(layout.entries[1].size, 300u);
  // The data offset lies behind the local header and the name, so the 300 bytes found there are
  // the member's own.
  EXPECT_EQ(archive.substr(layout.entries[1].data_offset, 300), second);
}

TEST(ZipRecords, DosStampsInLocalTime) {
  // The stamp is made in local time, so the zone is fixed here; otherwise the expected hour, and
  // perhaps the day, would depend on the machine.
  const test_support::ScopedTimeZone zone("UTC");
  // 2027-01-02 09:07:14 UTC: seconds kept in two-second steps.
  EXPECT_EQ(data::zip::DosStampOf(1798880834).time, (9 << 11) | (7 << 5) | 7);
  // Years count from 1980, so 2027 is 47. The month starts at bit 5 and the day takes the lowest
  // five bits.
  EXPECT_EQ(data::zip::DosStampOf(1798880834).date, (47 << 9) | (1 << 5) | 2);
  // Before 1980 a zip record cannot say: the first day it can.
  EXPECT_EQ(data::zip::DosStampOf(0).date, (1 << 5) | 1);
  EXPECT_EQ(data::zip::DosStampOf(0).time, 0);
}

}  // namespace
