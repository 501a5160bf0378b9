// The stand-ins in bin/ for the door's archivers: pkunzip extracts flat and
// refuses hostile archives, pkzip expands the DOS pattern itself. Every one
// prints nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/spawn.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using test_support::CurrentDirectoryScope;
using test_support::EntryExists;
using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WriteFile;

// RunIn looks for a program under this path before it changes directory and starts it after the
// change, so the source directory has to be an absolute path for both steps to mean the same file.
const std::string kBin = std::string(DINORO_SOURCE_DIR) + "/bin/";

struct ToolRun {
  int exit_code;
  std::string output;  // standard output and error together
};

// Runs the program (a stand-in by its name in bin/, or a tool along PATH)
// in the directory, with /dev/null as input.
ToolRun RunIn(const std::string& directory, const std::vector<std::string>& words) {
  // The output goes to a directory of its own, so the capture file does not turn up in the
  // listings or archives made of the directory the program runs in.
  TempDirectory scratch;
  // The one descriptor serves as both standard output and error, so the two streams share a file
  // position and do not overwrite each other. O_CLOEXEC keeps this extra descriptor from staying
  // open in the program that is run.
  int output = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // These pointers reach into the strings of words, which must stay unchanged until the spawn
  // returns. The null added last ends the list.
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  arguments.push_back(nullptr);
  std::string program = EntryExists(kBin + words[0]) ? kBin + words[0] : words[0];
  // A child starts in its parent's current directory, so the change is made in this process before
  // the spawn.
  CurrentDirectoryScope inside(directory);
  int exit_code =
      platform::Spawn(program.c_str(), arguments.data(), nullptr, platform::ChildHandles{-1, output, output});
  close(output);
  return ToolRun{exit_code, ReadFile(scratch / "out")};
}

// The names of an archive's members, one per line, as unzip lists them.
std::string MembersOf(const std::string& archive) { return RunIn(".", {"unzip", "-Z1", archive}).output; }

// One member of a hand-built zip archive.
struct Member {
  std::string name;
  std::string data;
  uint32_t unix_mode;       // 0100644 for a file, 0120777 for a link (data = target)
  uint8_t host = 3;         // the "made by" system: 0 MS-DOS, 2 VMS, 3 Unix, 10 NTFS
  std::string extra = {};   // the member's extra field in the central directory
  uint32_t crc_change = 0;  // added to the true CRC, to make the data fail its check
};

// The usual zip CRC-32, worked out bit by bit without a table. The factor 0u - (crc & 1u) is all
// ones when the bit shifted out is 1 and zero otherwise, so the polynomial is mixed in just for a
// 1. Empty data gives 0, which the members without data rely on.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Appends the value as a little-endian field of that many bytes.
void PutField(std::string& out, uint32_t value, int width) {
  // The lowest byte goes first: 0x04034b50 in four bytes comes out as 50 4B 03 04, which is "PK"
  // and 03 04. Bits above the width are dropped silently.
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A stored (uncompressed) zip archive with exactly the member names given,
// which no archiver would write for hostile names.
std::string BuildZip(const std::vector<Member>& members) {
  // Both halves grow together: archive takes each member's local header and data, directory takes
  // the matching central entry. They are joined at the end.
  std::string archive, directory;
  for (const Member& member : members) {
    // Taken before anything of this member is appended, so it points at its local header. A header
    // is 30 bytes plus the name: after "good.ans" holding "good", the next member starts at 30 + 8
    // + 4 = 42.
    uint32_t offset = static_cast<uint32_t>(archive.size());
    uint32_t crc = Crc32(member.data) + member.crc_change;
    auto size = static_cast<uint32_t>(member.data.size());
    auto name_length = static_cast<uint32_t>(member.name.size());
    PutField(archive, 0x04034b50, 4);
    // Version needed 2.0, no flags, method 0 (stored), time 0, and the DOS date 0x21, which is
    // month 1, day 1 of 1980. A date of 0 would have no valid month or day.
    for (uint32_t field : {20u, 0u, 0u, 0u, 0x21u}) PutField(archive, field, 2);
    // Compressed and unpacked size are the same number because the data is stored as it is.
    for (uint32_t field : {crc, size, size}) PutField(archive, field, 4);
    PutField(archive, name_length, 2);
    // The local header announces no extra field; a member's extra bytes go into the central
    // directory alone.
    PutField(archive, 0, 2);
    archive += member.name + member.data;
    PutField(directory, 0x02014b50, 4);
    // The first field joins the host in the high byte with the zip version in the low one. Host 3
    // gives 0x031E, written 1E 03, so the host is byte 5 of the entry.
    for (uint32_t field : {(uint32_t{member.host} << 8) | 30u, 20u, 0u, 0u, 0u, 0x21u}) PutField(directory, field, 2);
    for (uint32_t field : {crc, size, size}) PutField(directory, field, 4);
    auto extra_length = static_cast<uint32_t>(member.extra.size());
    for (uint32_t field : {name_length, extra_length, 0u, 0u, 0u}) PutField(directory, field, 2);
    // The Unix mode sits in the upper 16 bits of the external attributes: 0120777 is 0xA1FF and
    // becomes 0xA1FF0000. A mode of 0 leaves the attributes empty.
    PutField(directory, member.unix_mode << 16, 4);
    PutField(directory, offset, 4);
    directory += member.name + member.extra;
  }
  auto count = static_cast<uint32_t>(members.size());
  std::string end;
  PutField(end, 0x06054b50, 4);
  // Two disk numbers, then the member count for this disk and for the whole archive. The counts
  // are 16-bit fields.
  for (uint32_t field : {0u, 0u, count, count}) PutField(end, field, 2);
  PutField(end, static_cast<uint32_t>(directory.size()), 4);
  // The directory follows straight after the last member's data, so its offset is the length of
  // the first half.
  PutField(end, static_cast<uint32_t>(archive.size()), 4);
  PutField(end, 0, 2);
  return archive + directory + end;
}

// An ASi Unix extra-field block that gives the member the Unix mode (unzip
// reads it when the external attributes carry no mode).
std::string AsiUnixBlock(uint32_t unix_mode) {
  std::string block;
  PutField(block, 0x756e, 2);
  // The size counts what follows it: 4 + 2 + 4 + 2 + 2 = 14 bytes. It must change with the fields
  // below.
  PutField(block, 14, 2);
  PutField(block, 0, 4);  // CRC of the rest, not checked by unzip
  PutField(block, unix_mode, 2);
  PutField(block, 0, 4);
  PutField(block, 0, 2);
  PutField(block, 0, 2);
  return block;
}

// Overwrites the little-endian field of that width at the offset.
void PatchField(std::string& archive, size_t offset, uint32_t value, int width) {
  std::string field;
  PutField(field, value, width);
  // As many bytes are replaced as are written, so the archive keeps its length and the offsets
  // stored in it still hold.
  archive.replace(offset, field.size(), field);
}

// The offset of the first central-directory entry of an archive.
size_t FirstDirectoryEntry(const std::string& archive) { return archive.find("PK\x01\x02"); }

// A door directory with the packet folder and node 3's work directory.
class DoorDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    // Parents come before their children, since mkdir makes one level at a time.
    for (const char* folder : {"packet", "temp", "temp/3", "source", "source/sub"}) {
      mkdir((door / folder).c_str(), 0777);
    }
  }
  TempDirectory door;
};

TEST_F(DoorDirectoryTest, PkunzipExtractsEveryFileFlatOverwritingOldOnes) {
  WriteFile(door / "source/restad.ans", "advert");
  WriteFile(door / "source/sub/menu1.ans", "menu one");
  WriteFile(door / "source/README", "no dot");
  // With -r, zip also stores an entry for the folder sub itself, so the extraction meets a
  // directory entry as well as a member with a path in its name.
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "-r", "../packet/PIZZA.dnr", "restad.ans", "sub", "README"}).exit_code,
            0);
  WriteFile(door / "temp/3/restad.ans", "old advert from the last pick");

  ToolRun run = RunIn(door.path(), {"pkunzip", ".\\packet\\PIZZA.dnr", ".\\temp\\3"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(door / "temp/3/restad.ans"), "advert");
  EXPECT_EQ(ReadFile(door / "temp/3/menu1.ans"), "menu one");
  EXPECT_EQ(ReadFile(door / "temp/3/README"), "no dot");
  EXPECT_FALSE(EntryExists(door / "temp/3/sub"));
}

TEST_F(DoorDirectoryTest, PkunzipRefusesHostileArchivesAndLeavesNothingAnywhere) {
  WriteFile(door / "source/plain.ans", "plain");
  ASSERT_EQ(RunIn(door / "source", {"ln", "-s", "/etc/passwd", "link.ans"}).exit_code, 0);
  // With -y the link itself is stored. Without it zip would follow the link and pack the target's
  // contents as a plain file.
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "-y", "../link.zip", "plain.ans", "link.ans"}).exit_code, 0);
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "-P", "secret", "../secret.zip", "plain.ans"}).exit_code, 0);
  // This path lies in the test's own directory, where the check below can see whether an
  // extraction obeyed the absolute name.
  const std::string absolute = door / "absolute.ans";
  struct Row {
    const char* label;
    std::string archive;
  };
  // Where a good member stands before the bad one, extracting until the first refusal would leave
  // good.ans behind. So the whole archive has to be judged before anything stays.
  const std::vector<Row> rows = {
      {"dot-dot member", BuildZip({{"good.ans", "good", 0100644}, {"../evil", "evil", 0100644}})},
      {"backslash dot-dot", BuildZip({{"..\\..\\evil", "evil", 0100644}})},
      {"deep dot-dot", BuildZip({{"sub/../../evil", "evil", 0100644}})},
      {"absolute member", BuildZip({{absolute, "evil", 0100644}})},
      {"hand-made link", BuildZip({{"good.ans", "good", 0100644}, {"evil", "/etc/passwd", 0120777}})},
      {"link by zip -y", ReadFile(door / "link.zip")},
      {"encrypted", ReadFile(door / "secret.zip")},
  };
  for (const Row& row : rows) {
    WriteFile(door / "packet/HOSTILE.dnr", row.archive);
    ToolRun run = RunIn(door.path(), {"pkunzip", ".\\packet\\HOSTILE.dnr", ".\\temp\\3"});
    EXPECT_EQ(run.exit_code, 3) << row.label;
    EXPECT_EQ(run.output, "") << row.label;
    // The places where a member could land: seen from temp/3, "../evil" and "sub/../../evil" lead
    // to temp/evil, "..\..\evil" leads to evil beside temp, and a name stripped of its path gives
    // temp/3/evil.
    for (const std::string& place : {door / "temp/3/good.ans", door / "temp/3/evil", door / "temp/3/plain.ans",
                                     door / "temp/3/link.ans", door / "temp/evil", door / "evil", absolute}) {
      EXPECT_FALSE(EntryExists(place)) << row.label << ": " << place;
    }
  }
}

// The entries of a directory, hidden ones included, one name per line in byte order.
std::string EntriesOf(const std::string& directory) {
  // Error output is captured too, so a listing that fails with a message is not taken for an empty
  // directory, which gives "".
  return RunIn(directory, {"sh", "-c", "ls -A1 | LC_ALL=C sort"}).output;
}

TEST_F(DoorDirectoryTest, PkunzipRefusesEveryMemberThatIsNoPlainFileWhateverItsHost) {
  // A real link archived by zip, then given other "made by" systems: unzip
  // still makes a link of a VMS member with a link mode.
  ASSERT_EQ(RunIn(door / "source", {"ln", "-s", "/etc/passwd", "restad.ans"}).exit_code, 0);
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "-y", "../link.zip", "restad.ans"}).exit_code, 0);
  const std::string link_archive = ReadFile(door / "link.zip");
  // Version made by: byte 4 the zip version, byte 5 the host.
  auto with_host = [&](uint8_t host) {
    // Each call patches a fresh copy, so the rows do not affect one another.
    std::string archive = link_archive;
    archive[FirstDirectoryEntry(archive) + 5] = static_cast<char>(host);
    return archive;
  };
  struct Row {
    const char* label;
    std::string archive;
  };
  // The mode reaches the archive by different routes: written by zip, set by hand in the
  // attributes, or given in the extra field with the attributes left at 0. The last row shows that
  // an acceptable first member is not kept either.
  const std::vector<Row> rows = {
      {"zip -y link from VMS", with_host(2)},
      {"zip -y link from MS-DOS", with_host(0)},
      {"zip -y link from NTFS", with_host(10)},
      {"zip -y link from Atari", with_host(5)},
      {"hand-made VMS link", BuildZip({{"restad.ans", "/etc/passwd", 0120777, 2}})},
      {"link mode in an ASi extra field", BuildZip({{"restad.ans", "/etc/passwd", 0, 3, AsiUnixBlock(0120777)}})},
      {"FIFO", BuildZip({{"restad.ans", "", 0010644}})},
      {"character device", BuildZip({{"restad.ans", "", 0020644, 2}})},
      {"directory mode on a file name", BuildZip({{"restad.ans", "", 0040755}})},
      {"socket", BuildZip({{"restad.ans", "", 0140644}})},
      {"good file, then a VMS link",
       BuildZip({{"menu1.ans", "menu", 0100644}, {"map.ans", "/etc/passwd", 0120777, 2}})},
  };
  for (const Row& row : rows) {
    WriteFile(door / "packet/HOSTILE.dnr", row.archive);
    ToolRun run = RunIn(door.path(), {"pkunzip", ".\\packet\\HOSTILE.dnr", ".\\temp\\3"});
    EXPECT_EQ(run.exit_code, 3) << row.label;
    EXPECT_EQ(run.output, "") << row.label;
    // The full listing is compared, so a leftover under an unexpected name fails as well. It also
    // means each row starts from an empty directory.
    EXPECT_EQ(EntriesOf(door / "temp/3"), "") << row.label;
  }
}

TEST_F(DoorDirectoryTest, PkunzipTakesPlainFilesFromOtherHostsAndDropsTheirExecuteBits) {
  WriteFile(door / "source/restad.ans", "advert");
  WriteFile(door / "source/pkzip", "#!/bin/sh\necho run\n");
  // Set-user-ID and execute bits are both put on the file, and zip records them in the archive.
  chmod((door / "source/pkzip").c_str(), 04755);
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "../packet/PIZZA.dnr", "restad.ans", "pkzip"}).exit_code, 0);
  // Hosts 0 and 10 with mode 0: these members carry no Unix file type, and that alone must not get
  // them refused.
  WriteFile(door / "packet/DOS.dnr", BuildZip({{"menu1.ans", "menu", 0, 0}, {"map.ans", "map", 0, 10}}));
  // Here the mode has permission bits but no file type bits, which must also pass as a plain file.
  WriteFile(door / "packet/MODEONLY.dnr", BuildZip({{"host.ans", "host", 0600}}));
  for (const char* packet : {".\\packet\\PIZZA.dnr", ".\\packet\\DOS.dnr", ".\\packet\\MODEONLY.dnr"}) {
    ToolRun run = RunIn(door.path(), {"pkunzip", packet, ".\\temp\\3"});
    EXPECT_EQ(run.exit_code, 0) << packet;
    EXPECT_EQ(run.output, "") << packet;
  }
  EXPECT_EQ(EntriesOf(door / "temp/3"), "host.ans\nmap.ans\nmenu1.ans\npkzip\nrestad.ans\n");
  EXPECT_EQ(ReadFile(door / "temp/3/map.ans"), "map");
  // The umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t umask_now = umask(0);
  umask(umask_now);
  for (const char* name : {"restad.ans", "pkzip", "menu1.ans", "host.ans"}) {
    struct stat status;
    // lstat looks at the entry itself; stat would follow a link and report its target as a regular
    // file.
    ASSERT_EQ(lstat((door / "temp/3/" + name).c_str(), &status), 0) << name;
    EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
    // The archived permissions play no part: with a umask of 022 each file ends as 0644, whether
    // it was stored as 04755, as 0600 or with no mode. The mask 07777 brings the set-ID bits into
    // the comparison.
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~umask_now) << name;
  }
}

TEST_F(DoorDirectoryTest, PkunzipBoundsMembersAndUnpackedSizeEvenWhenTheArchiveUnderstates) {
  // 20 MB of zeros deflate to a few kilobytes; the copy claims 100 bytes.
  WriteFile(door / "source/big.ans", std::string(20u << 20, '\0'));
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "../big.zip", "big.ans"}).exit_code, 0);
  const std::string big = ReadFile(door / "big.zip");
  std::string understated = big;
  // The unpacked size is at 22 in a local header (4 + 10 + 4 + 4) and at 24 in a central entry (4
  // + 12 + 4 + 4). Both are changed so that the two records agree on the false size.
  PatchField(understated, 22, 100, 4);                                     // local header
  PatchField(understated, FirstDirectoryEntry(understated) + 24, 100, 4);  // central directory
  std::vector<Member> many;
  for (int i = 0; i < 65; ++i) many.push_back({"f" + std::to_string(i) + ".ans", "x", 0100644});
  // The names run from f0.ans to f64.ans; this copy stops at f63.ans, exactly at the accepted
  // limit.
  std::vector<Member> enough(many.begin(), many.begin() + 64);
  struct Row {
    const char* label;
    std::string archive;
    int exit_code;
  };
  // The row that succeeds must stay last: its files remain in temp/3, and the refused rows expect
  // that directory to be empty.
  const std::vector<Row> rows = {
      {"20 MB, sizes as they are", big, 3},
      {"20 MB, claiming 100 bytes", understated, 3},
      {"65 members", BuildZip(many), 3},
      {"64 members", BuildZip(enough), 0},
  };
  for (const Row& row : rows) {
    WriteFile(door / "packet/P.dnr", row.archive);
    ToolRun run = RunIn(door.path(), {"pkunzip", ".\\packet\\P.dnr", ".\\temp\\3"});
    EXPECT_EQ(run.exit_code, row.exit_code) << row.label;
    EXPECT_EQ(run.output, "") << row.label;
    if (row.exit_code != 0) {
      EXPECT_EQ(EntriesOf(door / "temp/3"), "") << row.label;
    }
  }
  EXPECT_EQ(ReadFile(door / "temp/3/f63.ans"), "x");
}

TEST_F(DoorDirectoryTest, PkunzipLeavesNothingWhenUnzipFailsHalfWay) {
  WriteFile(door / "temp/3/restad.ans", "the last pick's advert");
  // The second member's data fails its check after the first was written.
  WriteFile(door / "packet/P.dnr",
            BuildZip({{"menu1.ans", "menu", 0100644}, {"restad.ans", "advert", 0100644, 3, "", 1}}));
  ToolRun run = RunIn(door.path(), {"pkunzip", ".\\packet\\P.dnr", ".\\temp\\3"});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
  // The first member is gone again and the old file of the same name as the failing member is
  // untouched, so a failed run must neither leave new files nor damage existing ones.
  EXPECT_EQ(EntriesOf(door / "temp/3"), "restad.ans\n");
  EXPECT_EQ(ReadFile(door / "temp/3/restad.ans"), "the last pick's advert");
}

TEST_F(DoorDirectoryTest, PkunzipNeverUnpacksThroughALinkedDirectory) {
  WriteFile(door / "packet/PIZZA.dnr", BuildZip({{"restad.ans", "ad", 0100644}}));
  mkdir((door / "elsewhere").c_str(), 0777);
  ASSERT_EQ(symlink((door / "elsewhere").c_str(), (door / "temp/4").c_str()), 0);
  // The trailing separator is a case of its own: a path ending in a slash resolves the link, so a
  // link check on the unstripped path would see a plain directory.
  for (const char* target : {".\\temp\\4", ".\\temp\\4\\"}) {
    EXPECT_EQ(RunIn(door.path(), {"pkunzip", ".\\packet\\PIZZA.dnr", target}).exit_code, 2) << target;
  }
  EXPECT_EQ(EntriesOf(door / "elsewhere"), "");
}

TEST_F(DoorDirectoryTest, PkunzipRefusesPathsThatLeaveItsDirectory) {
  WriteFile(door / "packet/PIZZA.dnr", BuildZip({{"restad.ans", "ad", 0100644}}));
  struct Row {
    std::string archive, directory;
    int exit_code;
  };
  // Code 2 stands for a refused path and 9 for a missing archive. An absolute path or one with
  // dot-dot is refused even when it leads to a place inside the directory.
  const Row rows[] = {
      {".\\packet\\PIZZA.dnr", "..\\outside", 2},   {".\\packet\\PIZZA.dnr", door / "temp/3", 2},
      {door / "packet/PIZZA.dnr", ".\\temp\\3", 2}, {".\\packet\\..\\packet\\PIZZA.dnr", ".\\temp\\3", 2},
      {".\\packet\\PIZZA.dnr", ".\\temp\\9", 2},  // no such directory: not created
      {".\\packet\\MISSING.dnr", ".\\temp\\3", 9},
  };
  for (const Row& row : rows) {
    ToolRun run = RunIn(door.path(), {"pkunzip", row.archive, row.directory});
    EXPECT_EQ(run.exit_code, row.exit_code) << row.archive << " " << row.directory;
    EXPECT_EQ(run.output, "");
  }
  EXPECT_FALSE(EntryExists(door / "temp/3/restad.ans"));
  EXPECT_FALSE(EntryExists(door / "temp/9"));
  // Leaving out the target directory is refused with the same code.
  EXPECT_EQ(RunIn(door.path(), {"pkunzip", ".\\packet\\PIZZA.dnr"}).exit_code, 2);
}

TEST_F(DoorDirectoryTest, PkzipPacksEveryPlainFileButTheArchiveHiddenFilesAndLinks) {
  const std::string work = door / "temp/3";
  WriteFile(work + "/restad.ans", "old advert");
  WriteFile(work + "/old.ans", "from the first download");
  ASSERT_EQ(RunIn(work, {"zip", "-q", "PIZZA.dnr", "restad.ans", "old.ans"}).exit_code, 0);
  // The file leaves the directory but stays in the archive, which shows later that pkzip adds to
  // an existing archive and does not rebuild it.
  unlink((work + "/old.ans").c_str());
  WriteFile(work + "/restad.ans", "new advert");
  WriteFile(work + "/README", "no dot");
  WriteFile(work + "/temp.dat", std::string(136, 'x'));
  WriteFile(work + "/.hidden", "hidden");
  mkdir((work + "/subdir").c_str(), 0777);
  WriteFile(work + "/subdir/inner.ans", "inner");
  WriteFile(door / "outside.txt", "secret");
  // The target is relative to the link's own directory, so it reaches the existing outside.txt. A
  // pkzip that followed links would pack it as link.txt.
  ASSERT_EQ(symlink("../../outside.txt", (work + "/link.txt").c_str()), 0);

  ToolRun run = RunIn(work, {"pkzip", "PIZZA.dnr", "*.*"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
  CurrentDirectoryScope inside(work);
  // Members already in the archive keep their places and new ones follow. README is there because
  // "*.*" matches names without a dot, as in DOS.
  EXPECT_EQ(MembersOf("PIZZA.dnr"), "restad.ans\nold.ans\nREADME\ntemp.dat\n");
  EXPECT_EQ(RunIn(work, {"unzip", "-p", "PIZZA.dnr", "restad.ans"}).output, "new advert");
}

TEST_F(DoorDirectoryTest, PkzipRefusalsAndEmptyMatches) {
  const std::string work = door / "temp/3";
  WriteFile(work + "/restad.ans", "ad");
  struct Row {
    std::vector<std::string> words;
    int exit_code;
  };
  // Code 2 covers archive names or patterns that leave the directory and a missing pattern; 12
  // means that the pattern matched nothing.
  const Row rows[] = {
      {{"pkzip", "..\\..\\PIZZA.dnr", "*.*"}, 2}, {{"pkzip", door / "PIZZA.dnr", "*.*"}, 2},
      {{"pkzip", "PIZZA.dnr", "..\\*.*"}, 2},     {{"pkzip", "PIZZA.dnr"}, 2},
      {{"pkzip", "PIZZA.dnr", "*.txt"}, 12},
  };
  for (const Row& row : rows) {
    ToolRun run = RunIn(work, row.words);
    EXPECT_EQ(run.exit_code, row.exit_code) << row.words[1] << " " << row.words.back();
    EXPECT_EQ(run.output, "");
  }
  EXPECT_FALSE(EntryExists(door / "PIZZA.dnr"));
  EXPECT_FALSE(EntryExists(door / "temp/PIZZA.dnr"));
  // A pattern without matches must not leave an empty archive behind.
  EXPECT_FALSE(EntryExists(work + "/PIZZA.dnr"));
  // The pattern is in capitals and the file in small letters, so matching has to ignore case.
  EXPECT_EQ(RunIn(work, {"pkzip", "PIZZA.dnr", "RESTAD.*"}).exit_code, 0);
  CurrentDirectoryScope inside(work);
  EXPECT_EQ(MembersOf("PIZZA.dnr"), "restad.ans\n");
}

}  // namespace
