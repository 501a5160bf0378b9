// The directory search with attribute mask 0, DOS wildcards, and deletion:
// only plain files are found and deleted, and nothing outside the searched
// directory is ever touched.
#include "platform/directory_search.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/temp_directory.hpp"

namespace {

using platform::Result;
using test_support::CurrentDirectoryScope;
using test_support::EntryExists;
using test_support::TempDirectory;
using test_support::WriteFile;

// Checks the DOS name matcher against a table of name and pattern pairs, then runs search and
// deletion on a real directory tree. The fixture builds that tree anew for each test, so a test
// may delete from it freely. Relative names depend on the current directory, so each test enters
// the directory it needs before calling the platform functions.
TEST(DosPatternTest, Table) {
  struct Row {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A pattern's dot need not be in the name: README matches *.* and map matches map.*, yet mapx
  // does not. The question mark takes one character, so menu1.ans fits MENU?.ANS and menu12.ans
  // does not.
  const Row rows[] = {
      {"RESTAD.ANS", "*.*", true},
      {"README", "*.*", true},
      {"temp.dat", "*.*", true},
      {"a.b.c", "*.*", true},
      {"README", "*", true},
      {"menu1.ans", "MENU?.ANS", true},
      {"menu12.ans", "MENU?.ANS", false},
      {"map.ans", "*.ans", true},
      {"map.asc", "*.ans", false},
      {"map", "map.*", true},
      {"mapx", "map.*", false},
      {"PIZZA.dnr", "pizza.DNR", true},
      {"x", "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::MatchesDosPattern(row.name, row.pattern), row.matches)
        << row.name << " against " << row.pattern;
  }
}

// A work directory with every kind of entry next to plain files, and a
// file and a directory outside it that links lead to.
class DirectorySearchTest : public testing::Test {
 protected:
  void SetUp() override {
    work = root / "temp3";
    mkdir(work.c_str(), 0777);
    mkdir((root / "outside_dir").c_str(), 0777);
    WriteFile(root / "outside.txt", "keep me");
    WriteFile(work + "/restad.ans", "ad");
    WriteFile(work + "/README", "no dot");
    WriteFile(work + "/temp.dat", "summary");
    WriteFile(work + "/.hidden", "hidden");
    mkdir((work + "/subdir").c_str(), 0777);
    WriteFile(work + "/subdir/inner.ans", "inner");
    mkfifo((work + "/fifo").c_str(), 0666);
    // Link targets are resolved from the directory holding the link, so ../ leads from temp3 to
    // the root.
    symlink("../outside_dir", (work + "/link_to_dir").c_str());
    symlink("../outside.txt", (work + "/link_to_outside").c_str());
    // No gone.txt is ever created, so this link leads nowhere.
    symlink("../gone.txt", (work + "/dangling").c_str());
    MakeSocket(work + "/socket");
  }
  void TearDown() override {
    if (socket_ >= 0) close(socket_);
  }
  // Binding is what creates the directory entry. The address starts zeroed and the copy stops one
  // byte short, so the path stays terminated.
  void MakeSocket(const std::string& path) {
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  TempDirectory root;
  std::string work;
  int socket_ = -1;
};

TEST_F(DirectorySearchTest, FindsOnlyPlainFilesAndLinksToThem) {
  // The comparison includes order: capitals sort before small letters, so README comes first.
  // link_to_outside counts because its target is a plain file.
  const std::vector<std::string> expected = {"README", "link_to_outside", "restad.ans", "temp.dat"};
  {
    // The inner block ends this scope before the next one enters the root, from which the TEMP3
    // path is resolved.
    CurrentDirectoryScope inside(work);
    EXPECT_EQ(platform::FindPlainFiles("*.*"), expected);
    EXPECT_EQ(platform::FindPlainFiles("*.ans"), std::vector<std::string>{"restad.ans"});
  }
  CurrentDirectoryScope at_root(root.path());
  // Backslashes and the capitals of TEMP3 must still reach temp3, and the names come back without
  // the directory.
  EXPECT_EQ(platform::FindPlainFiles(".\\TEMP3\\*.*"), expected);
  EXPECT_TRUE(platform::FindPlainFiles(".\\missing\\*.*").empty());
}

TEST_F(DirectorySearchTest, EmptyingDeletesWhatIsFoundAndNothingElse) {
  CurrentDirectoryScope inside(work);
  // The list is complete before the first deletion, so deleting cannot disturb the search.
  for (const std::string& name : platform::FindPlainFiles("*.*")) {
    EXPECT_EQ(platform::DeleteFile(name), Result::kOk) << name;
  }
  EXPECT_TRUE(platform::FindPlainFiles("*.*").empty());
  // The link went, its target outside stayed, with its bytes.
  EXPECT_FALSE(EntryExists("link_to_outside"));
  EXPECT_EQ(test_support::ReadFile(root / "outside.txt"), "keep me");
  for (const char* survivor : {".hidden", "subdir", "subdir/inner.ans", "fifo", "link_to_dir", "dangling", "socket"}) {
    EXPECT_TRUE(EntryExists(survivor)) << survivor;
  }
  EXPECT_TRUE(EntryExists(root / "outside_dir"));
}

TEST_F(DirectorySearchTest, DeleteRefusesWhatIsNotAPlainFile) {
  CurrentDirectoryScope inside(work);
  EXPECT_EQ(platform::DeleteFile("subdir"), Result::kNotPlainFile);
  EXPECT_EQ(platform::DeleteFile("fifo"), Result::kNotPlainFile);
  EXPECT_EQ(platform::DeleteFile("socket"), Result::kNotPlainFile);
  EXPECT_EQ(platform::DeleteFile("link_to_dir"), Result::kNotPlainFile);
  EXPECT_EQ(platform::DeleteFile("missing.ans"), Result::kNotFound);
  EXPECT_EQ(platform::DeleteFile("RESTAD.ANS"), Result::kOk);  // DOS names: any case
  EXPECT_FALSE(EntryExists("restad.ans"));
}

}  // namespace
