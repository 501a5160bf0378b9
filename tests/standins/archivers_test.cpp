// The door's archivers, pkunzip and pkzip, run as the door runs them:
// pkunzip unpacks flat and refuses hostile archives with nothing left
// anywhere, pkzip writes a new archive of the files its DOS patterns name.
// Archives are built by Info-ZIP zip, by hand byte by byte, and read back
// by Info-ZIP unzip. Neither program prints anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/hand_built_zip.hpp"
#include "tests/support/processes.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using test_support::AsiUnixBlock;
using test_support::BuildZip;
using test_support::CurrentDirectoryScope;
using test_support::EntryExists;
using test_support::FirstDirectoryEntry;
using test_support::PatchField;
using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WithSharedEntries;
using test_support::WriteFile;
using Member = test_support::ZipMember;

const std::string kStandins = std::string(DINORO_BUILD_DIR) + "/bin/";

using ToolRun = test_support::ProgramRun;

// Runs the program (an archiver by its name in the build's bin/, or a tool along PATH)
// in the directory, with /dev/null as input.
ToolRun RunIn(const std::string& directory, const std::vector<std::string>& words) {
  const std::string program = EntryExists(kStandins + words[0]) ? kStandins + words[0] : words[0];
  return test_support::RunProgramIn(directory, program, words);
}

// The names of an archive's members, one per line, as unzip lists them.
std::string MembersOf(const std::string& archive) { return RunIn(".", {"unzip", "-Z1", archive}).output; }

// The entries of a directory, hidden ones included, one name per line in byte order.
std::string EntriesOf(const std::string& directory) {
  return RunIn(directory, {"sh", "-c", "ls -A1 | LC_ALL=C sort"}).output;
}

// A door directory with the packet folder and node 3's work directory.
class DoorDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"packet", "temp", "temp/3", "source", "source/sub"}) {
      mkdir((door / folder).c_str(), 0777);
    }
  }
  // Unpacks each archive as node 3's packet: every one is refused (exit
  // 3), silently, and leaves node 3's work directory empty.
  void ExpectEachRefusedLeavingNothing(const std::vector<std::pair<const char*, std::string>>& archives);

  TempDirectory door;
};

void DoorDirectoryTest::ExpectEachRefusedLeavingNothing(
    const std::vector<std::pair<const char*, std::string>>& archives) {
  for (const auto& [label, archive] : archives) {
    WriteFile(door / "packet/HOSTILE.dnr", archive);
    ToolRun run = RunIn(door.path(), {"pkunzip", ".\\packet\\HOSTILE.dnr", ".\\temp\\3"});
    EXPECT_EQ(run.exit_code, 3) << label;
    EXPECT_EQ(run.output, "") << label;
    EXPECT_EQ(EntriesOf(door / "temp/3"), "") << label;
  }
}

TEST_F(DoorDirectoryTest, PkunzipExtractsEveryFileFlatOverwritingOldOnes) {
  WriteFile(door / "source/restad.ans", "advert");
  WriteFile(door / "source/sub/menu1.ans", "menu one");
  WriteFile(door / "source/README", "no dot");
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
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "-y", "../link.zip", "plain.ans", "link.ans"}).exit_code, 0);
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "-P", "secret", "../secret.zip", "plain.ans"}).exit_code, 0);
  const std::string absolute = door / "absolute.ans";
  struct Row {
    const char* label;
    std::string archive;
  };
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
    for (const std::string& place : {door / "temp/3/good.ans", door / "temp/3/evil", door / "temp/3/plain.ans",
                                     door / "temp/3/link.ans", door / "temp/evil", door / "evil", absolute}) {
      EXPECT_FALSE(EntryExists(place)) << row.label << ": " << place;
    }
  }
}

TEST_F(DoorDirectoryTest, PkunzipRefusesLayoutsReadersCouldReadDifferentlyAndReservedNames) {
  const std::string good = BuildZip({{"restad.ans", "ad", 0100644}});
  std::string local_name = good;
  local_name[30] = 'R';  // the local header names Restad.ans
  std::string local_size = good;
  PatchField(local_size, 22, 1, 4);
  std::string local_method = good;
  PatchField(local_method, 8, 8, 2);
  std::string local_crc = good;
  PatchField(local_crc, 14, 0, 4);
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"local header names another member", local_name},
      {"local header gives another size", local_size},
      {"local header gives another method", local_method},
      {"local header gives another checksum", local_crc},
      {"entries sharing one member's data",
       WithSharedEntries(BuildZip({{"restad.ans", std::string(1000, 'A'), 0100644}}), 3)},
      {"bytes after the end record", good + "trailing"},
      {"bytes before the archive", "leading" + good},
      {"the download archive inside the packet",
       BuildZip({{"restad.ans", "ad", 0100644}, {"ROSA.dnr", BuildZip({{"evil", "x", 0100644}}), 0100644}})},
      {"a download archive in a folder", BuildZip({{"sub/other.DNR", "x", 0100644}})},
      {"a hidden member", BuildZip({{"restad.ans", "ad", 0100644}, {".hidden", "x", 0100644}})},
      {"a hidden member in a folder", BuildZip({{"sub/.profile", "x", 0100644}})},
      {"a member of 1 MiB and a byte", BuildZip({{"menu1.ans", std::string((1u << 20) + 1, 'm'), 0100644}})},
      {"no zip at all", "restad.ans"},
  };
  ExpectEachRefusedLeavingNothing(rows);
  // A packet past the bound is refused by its size: a sparse file, never read.
  const int packet = open((door / "packet/ROSA.dnr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_EQ(ftruncate(packet, off_t{1} << 30), 0);
  close(packet);
  EXPECT_EQ(RunIn(door.path(), {"pkunzip", ".\\packet\\ROSA.dnr", ".\\temp\\3"}).exit_code, 3);
  EXPECT_EQ(EntriesOf(door / "temp/3"), "");
  // The same member once, and a directory entry, unpack.
  WriteFile(door / "packet/ROSA.dnr", BuildZip({{"sub/", "", 040755}, {"sub/restad.ans", "ad", 0100644}}));
  EXPECT_EQ(RunIn(door.path(), {"pkunzip", ".\\packet\\ROSA.dnr", ".\\temp\\3"}).exit_code, 0);
  EXPECT_EQ(EntriesOf(door / "temp/3"), "restad.ans\n");
}

TEST_F(DoorDirectoryTest, PkunzipRefusesEveryMemberThatIsNoPlainFileWhateverItsHost) {
  // A real link archived by zip, then given other "made by" systems: unzip
  // still makes a link of a VMS member with a link mode.
  ASSERT_EQ(RunIn(door / "source", {"ln", "-s", "/etc/passwd", "restad.ans"}).exit_code, 0);
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "-y", "../link.zip", "restad.ans"}).exit_code, 0);
  const std::string link_archive = ReadFile(door / "link.zip");
  // Version made by: byte 4 the zip version, byte 5 the host.
  auto with_host = [&](uint8_t host) {
    std::string archive = link_archive;
    archive[FirstDirectoryEntry(archive) + 5] = static_cast<char>(host);
    return archive;
  };
  const std::vector<std::pair<const char*, std::string>> rows = {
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
  ExpectEachRefusedLeavingNothing(rows);
}

TEST_F(DoorDirectoryTest, PkunzipTakesPlainFilesFromOtherHostsAndDropsTheirExecuteBits) {
  WriteFile(door / "source/restad.ans", "advert");
  WriteFile(door / "source/pkzip", "#!/bin/sh\necho run\n");
  chmod((door / "source/pkzip").c_str(), 04755);
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "../packet/PIZZA.dnr", "restad.ans", "pkzip"}).exit_code, 0);
  WriteFile(door / "packet/DOS.dnr", BuildZip({{"menu1.ans", "menu", 0, 0}, {"map.ans", "map", 0, 10}}));
  WriteFile(door / "packet/MODEONLY.dnr", BuildZip({{"host.ans", "host", 0600}}));
  for (const char* packet : {".\\packet\\PIZZA.dnr", ".\\packet\\DOS.dnr", ".\\packet\\MODEONLY.dnr"}) {
    ToolRun run = RunIn(door.path(), {"pkunzip", packet, ".\\temp\\3"});
    EXPECT_EQ(run.exit_code, 0) << packet;
    EXPECT_EQ(run.output, "") << packet;
  }
  EXPECT_EQ(EntriesOf(door / "temp/3"), "host.ans\nmap.ans\nmenu1.ans\npkzip\nrestad.ans\n");
  EXPECT_EQ(ReadFile(door / "temp/3/map.ans"), "map");
  const mode_t umask_now = umask(0);
  umask(umask_now);
  for (const char* name : {"restad.ans", "pkzip", "menu1.ans", "host.ans"}) {
    struct stat status;
    ASSERT_EQ(lstat((door / "temp/3/" + name).c_str(), &status), 0) << name;
    EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~umask_now) << name;
  }
}

TEST_F(DoorDirectoryTest, PkunzipBoundsMembersAndUnpackedSizeEvenWhenTheArchiveUnderstates) {
  // 20 MB of zeros deflate to a few kilobytes; the copy claims 100 bytes.
  WriteFile(door / "source/big.ans", std::string(20u << 20, '\0'));
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "../big.zip", "big.ans"}).exit_code, 0);
  const std::string big = ReadFile(door / "big.zip");
  std::string understated = big;
  PatchField(understated, 22, 100, 4);                                     // local header
  PatchField(understated, FirstDirectoryEntry(understated) + 24, 100, 4);  // central directory
  std::vector<Member> many;
  for (int i = 0; i < 65; ++i) many.push_back({"f" + std::to_string(i) + ".ans", "x", 0100644});
  std::vector<Member> enough(many.begin(), many.begin() + 64);
  struct Row {
    const char* label;
    std::string archive;
    int exit_code;
  };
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
  EXPECT_EQ(EntriesOf(door / "temp/3"), "restad.ans\n");
  EXPECT_EQ(ReadFile(door / "temp/3/restad.ans"), "the last pick's advert");
}

TEST_F(DoorDirectoryTest, PkunzipRefusesDeflatedDataThatIsDamagedOrCutShort) {
  std::string text;
  for (int line = 0; line < 400; ++line) text += "Line " + std::to_string(line) + " of the menu\r\n";
  WriteFile(door / "source/menu1.ans", text);
  ASSERT_EQ(RunIn(door / "source", {"zip", "-q", "../menu.zip", "menu1.ans"}).exit_code, 0);
  const std::string good = ReadFile(door / "menu.zip");
  const size_t data_start = 30 + std::string("menu1.ans").size();
  std::string flipped = good;
  flipped[data_start + 40] = static_cast<char>(flipped[data_start + 40] ^ 0x55);
  // Both headers claim four bytes less: the deflate stream does not end
  // inside the data the archive gives it (the rest is left as a gap).
  std::string cut = good;
  const size_t entry = FirstDirectoryEntry(cut);
  const uint32_t packed = static_cast<uint8_t>(cut[18]) | static_cast<uint8_t>(cut[19]) << 8;
  PatchField(cut, 18, packed - 4, 4);
  PatchField(cut, entry + 20, packed - 4, 4);
  cut.erase(data_start + packed - 4, 4);
  PatchField(cut, cut.size() - 6, static_cast<uint32_t>(entry - 4), 4);
  ExpectEachRefusedLeavingNothing({{"a byte of the data changed", flipped}, {"the data cut short", cut}});
  WriteFile(door / "packet/MENU.dnr", good);
  EXPECT_EQ(RunIn(door.path(), {"pkunzip", ".\\packet\\MENU.dnr", ".\\temp\\3"}).exit_code, 0);
  EXPECT_EQ(ReadFile(door / "temp/3/menu1.ans"), text);
}

TEST_F(DoorDirectoryTest, PkunzipNeverUnpacksThroughALinkedDirectory) {
  WriteFile(door / "packet/PIZZA.dnr", BuildZip({{"restad.ans", "ad", 0100644}}));
  mkdir((door / "elsewhere").c_str(), 0777);
  ASSERT_EQ(symlink((door / "elsewhere").c_str(), (door / "temp/4").c_str()), 0);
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
  EXPECT_EQ(RunIn(door.path(), {"pkunzip", ".\\packet\\PIZZA.dnr"}).exit_code, 2);
}

TEST_F(DoorDirectoryTest, PkzipWritesANewArchiveOfThePlainFilesItsPatternsName) {
  const std::string work = door / "temp/3";
  WriteFile(work + "/restad.ans", "old advert");
  WriteFile(work + "/old.ans", "from the first download");
  ASSERT_EQ(RunIn(work, {"zip", "-q", "PIZZA.dnr", "restad.ans", "old.ans"}).exit_code, 0);
  unlink((work + "/old.ans").c_str());
  WriteFile(work + "/restad.ans", "new advert");
  WriteFile(work + "/README", "no dot");
  WriteFile(work + "/temp.dat", std::string(136, 'x'));
  WriteFile(work + "/.hidden", "hidden");
  mkdir((work + "/subdir").c_str(), 0777);
  WriteFile(work + "/subdir/inner.ans", "inner");
  WriteFile(door / "outside.txt", "secret");
  ASSERT_EQ(symlink("../../outside.txt", (work + "/link.txt").c_str()), 0);

  // The archive found is replaced, not updated: old.ans is gone with it.
  ToolRun run = RunIn(work, {"pkzip", "PIZZA.dnr", "*.*"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
  CurrentDirectoryScope inside(work);
  EXPECT_EQ(MembersOf("PIZZA.dnr"), "README\nrestad.ans\ntemp.dat\n");
  EXPECT_EQ(RunIn(work, {"unzip", "-p", "PIZZA.dnr", "restad.ans"}).output, "new advert");
  EXPECT_EQ(RunIn(work, {"unzip", "-tqq", "PIZZA.dnr"}).exit_code, 0);

  // Named files in the order named, each once, matched in any case; a
  // name that matches nothing is passed over.
  WriteFile(work + "/MENU1.ANS", "menu");
  EXPECT_EQ(RunIn(work, {"pkzip", "PIZZA.dnr", "temp.dat", "menu1.ans", "map.ans", "*.*"}).exit_code, 0);
  EXPECT_EQ(MembersOf("PIZZA.dnr"), "temp.dat\nMENU1.ANS\nREADME\nrestad.ans\n");
}

// The compression method of each member, in directory order, as unzip -v shows it.
std::string MethodsOf(const std::string& directory, const std::string& archive) {
  return RunIn(directory, {"sh", "-c", "unzip -Zv '" + archive + "' | sed -n 's/^ *compression method: *//p'"}).output;
}

TEST_F(DoorDirectoryTest, PkzipStoresWhatDeflateDoesNotShrinkAndNeverReadsAPlantedArchive) {
  const std::string work = door / "temp/3";
  std::mt19937 random(7);
  std::string noise(200000, '\0');
  for (char& byte : noise) byte = static_cast<char>(random() & 0xFF);
  WriteFile(work + "/map.ans", noise);
  WriteFile(work + "/restad.ans", std::string(50000, 'A'));
  // Its first bytes shrink, the whole grows: deflated, then written again stored.
  const std::string noise_after_text = std::string(100, 'A') + noise + noise;
  WriteFile(work + "/host.ans", noise_after_text);
  // Its first bytes do not shrink: stored without deflating the rest.
  WriteFile(work + "/menu1.ans", noise.substr(0, 8192) + std::string(100000, 'B'));
  // What a packet could plant under the download's name: a zip with
  // members of its own, then bytes that are no zip at all.
  const std::vector<std::string> planted = {BuildZip({{"evil.exe", std::string(4096, 'E'), 0100644}}),
                                            std::string(70000, '\xFF')};
  for (const std::string& archive : planted) {
    WriteFile(work + "/ROSA.dnr", archive);
    ASSERT_EQ(RunIn(work, {"pkzip", "ROSA.dnr", "restad.ans", "map.ans", "host.ans", "menu1.ans"}).exit_code, 0);
    CurrentDirectoryScope inside(work);
    EXPECT_EQ(MembersOf("ROSA.dnr"), "restad.ans\nmap.ans\nhost.ans\nmenu1.ans\n");
    EXPECT_EQ(MethodsOf(work, "ROSA.dnr"), "deflated\nnone (stored)\nnone (stored)\nnone (stored)\n");
    EXPECT_EQ(RunIn(work, {"unzip", "-p", "ROSA.dnr", "map.ans"}).output, noise);
    EXPECT_EQ(RunIn(work, {"unzip", "-p", "ROSA.dnr", "host.ans"}).output, noise_after_text);
    EXPECT_EQ(RunIn(work, {"unzip", "-tqq", "ROSA.dnr"}).exit_code, 0);
  }
  // A link under the archive's name is replaced, its target left alone.
  WriteFile(door / "target.zip", "target");
  unlink((work + "/ROSA.dnr").c_str());
  ASSERT_EQ(symlink("../../target.zip", (work + "/ROSA.dnr").c_str()), 0);
  EXPECT_EQ(RunIn(work, {"pkzip", "ROSA.dnr", "restad.ans"}).exit_code, 0);
  EXPECT_EQ(ReadFile(door / "target.zip"), "target");
  struct stat status;
  ASSERT_EQ(lstat((work + "/ROSA.dnr").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST_F(DoorDirectoryTest, PkzipRefusalsAndEmptyMatches) {
  const std::string work = door / "temp/3";
  WriteFile(work + "/restad.ans", "ad");
  struct Row {
    std::vector<std::string> words;
    int exit_code;
  };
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
  EXPECT_FALSE(EntryExists(work + "/PIZZA.dnr"));
  // A directory under the archive's name: the archive cannot be written.
  mkdir((work + "/BUSY.dnr").c_str(), 0777);
  EXPECT_EQ(RunIn(work, {"pkzip", "BUSY.dnr", "*.*"}).exit_code, 14);
  EXPECT_EQ(EntriesOf(work + "/BUSY.dnr"), "");
  EXPECT_EQ(RunIn(work, {"pkzip", "PIZZA.dnr", "RESTAD.*"}).exit_code, 0);
  CurrentDirectoryScope inside(work);
  EXPECT_EQ(MembersOf("PIZZA.dnr"), "restad.ans\n");
}

}  // namespace
