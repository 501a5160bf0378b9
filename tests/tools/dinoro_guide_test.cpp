// The sysop's guide tool, run as the sysop runs it: building the sample door
// directory, listing it, keeping pick counts, and its messages for bad guides.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/day_number.hpp"
#include "data/restaurant_record.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::ReadFile;
using test_support::WriteFile;

// The outcome of one finished run. Both texts are copied out of the scratch files before the next
// run truncates them, so a test can hold several runs side by side.
struct ProgramRun {
  // The program's own status from 0 to 255, 127 when the program could not be started, or -1 when
  // a signal ended it.
  int exit_code;
  std::string out;
  std::string err;
};

// Runs a program with its output and errors caught in files of the scratch
// directory. A file size limit makes every write beyond it fail as on a full
// disk (SIGXFSZ ignored, so the write reports the failure).
ProgramRun RunProgram(const test_support::TempDirectory& scratch, const std::vector<std::string>& words,
                      rlim_t file_size_limit = RLIM_INFINITY) {
  // The names are the same for every run in a scratch directory, so each run overwrites the last
  // one's files. They lie beside whatever the test itself puts there.
  const std::string out_path = scratch / "run.out", err_path = scratch / "run.err";
  pid_t child = fork();
  if (child == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // After these two calls descriptors 1 and 2 point at the files, and they stay so across exec.
    // Standard input is left as the test process has it.
    dup2(out, 1);
    dup2(err, 2);
    // The limit is set in the child, after the fork, so the test process keeps its own. Both the
    // limit and the ignored signal survive exec. With soft and hard limit equal, an ordinary
    // process cannot raise it again. The limit covers run.out and run.err too, so a limited run's
    // messages must fit under it as well.
    if (file_size_limit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The pointers lead into the strings of words, which stay unchanged until exec replaces the
    // process. exec finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The search goes through PATH, so tests can name unzip or bash without a directory. The call
    // returns only when the program could not be started.
    execvp(argv[0], argv.data());
    // 127 is the shell's status for a command not found. _exit skips the exit handlers and
    // buffered output that the child inherited from the test process, which would otherwise run or
    // appear twice.
    _exit(127);
  }
  int status = 0;
  // The wait must come before the files are read: until the child has ended, its output may be
  // incomplete.
  waitpid(child, &status, 0);
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out_path), ReadFile(err_path)};
}

// Takes the words by value because it puts the tool's path in front of them. Tests therefore pass
// just the arguments, and an empty list runs the tool bare.
ProgramRun Guide(const test_support::TempDirectory& scratch, std::vector<std::string> words,
                 rlim_t file_size_limit = RLIM_INFINITY) {
  words.insert(words.begin(), DINORO_GUIDE);
  return RunProgram(scratch, words, file_size_limit);
}

// DINORO_SOURCE_DIR is a string literal set by the build, so the sample is found whatever
// directory the tests run in.
const std::string kSampleGuide = std::string(DINORO_SOURCE_DIR) + "/sample/guide.json";

// Record k (from 1) of a master.dat image.
data::RestaurantRecord RecordOf(const std::string& master, int k) {
  // Record k starts at (k - 1) * 180, so record 5 starts at byte 720. The image must hold at least
  // k * 180 bytes, since memcpy checks no bounds; the tests with the sample assert the file's size
  // first.
  data::RecordBytes bytes;
  std::memcpy(bytes.data(), master.data() + (k - 1) * 180, 180);
  return data::DecodeRecord(bytes);
}

TEST(GuideTool, BuildsTheSampleDoorDirectory) {
  test_support::TempDirectory scratch;
  const std::string door = scratch / "door";
  ProgramRun build = Guide(scratch, {"build", kSampleGuide, door});
  // An ASSERT rather than an EXPECT: everything after this reads files the build must have
  // written. The tool's error text is shown on failure.
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_EQ(build.err, "");

  const std::string master = ReadFile(door + "/master.dat");
  ASSERT_EQ(master.size(), 13u * 180u);
  data::RestaurantRecord rosa = RecordOf(master, 1);
  EXPECT_STREQ(rosa.Name, "Mama Rosa's Trattoria");
  // The packet name is a field of 8 bytes padded with nulls, with no null after a name of full
  // length, such as CRABSHAK below. So all 8 bytes are compared, and the expected string needs its
  // explicit length, or it would stop at the first null.
  EXPECT_EQ(std::string(rosa.PacketName, 8), std::string("ROSA\0\0\0\0", 8));
  EXPECT_EQ(std::string(rosa.PhoneNumber, 10), "3125550142");
  EXPECT_EQ(rosa.ListingExpiry, data::ListingDay({2036, 12, 31}));
  // Choices are stored as their position in the tool's list, counted from 1. Italian is the first
  // food, and "$11 - $20" the fourth price range, hence 1 and 4 here.
  EXPECT_EQ(rosa.FoodType, 1);
  EXPECT_EQ(rosa.PriceRange, 4);
  EXPECT_EQ(rosa.SeatingSize, 3);
  EXPECT_EQ(rosa.Reservations, 1);
  EXPECT_EQ(rosa.Smoking, 2);
  EXPECT_EQ(rosa.Attire, 2);
  // Fields that allow several choices add up one bit for each: Breakfast 1, Lunch 2, Dinner 4.
  // Lunch and dinner give 2 + 4 = 6, and all three kinds of payment below give 1 + 2 + 4 = 7.
  EXPECT_EQ(rosa.MealFlags, 6);     // lunch, dinner
  EXPECT_EQ(rosa.ServiceFlags, 3);  // dine in, carry out
  EXPECT_EQ(rosa.PaymentFlags, 7);
  EXPECT_EQ(rosa.PickCount, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rosa.InfoBlock)), "214 Church Street - handmade pasta");
  data::RestaurantRecord crab = RecordOf(master, 5);
  EXPECT_EQ(std::string(crab.PacketName, 8), "CRABSHAK");
  // This listing's date has passed, yet the build keeps the restaurant at its place as record 11
  // and packs its screens like the others.
  data::RestaurantRecord harbor = RecordOf(master, 11);
  EXPECT_EQ(harbor.ListingExpiry, data::ListingDay({2024, 6, 30}));

  // Every packet is a real zip archive of the five screens, byte for byte.
  for (const char* packet : {"ROSA", "CRABSHAK", "HARBOR", "DIMSUM"}) {
    const std::string archive = door + "/packet/" + packet + ".dnr";
    // -Z1 prints just the member names, one to a line in the order of the archive, so this checks
    // the order of the screens as well as their presence.
    ProgramRun listing = RunProgram(scratch, {"unzip", "-Z1", archive});
    EXPECT_EQ(listing.out, "restad.ans\nmenu1.ans\nmenu2.ans\nmap.ans\nhost.ans\n") << packet;
    // -t unpacks each member in memory and compares its checksum; -qq leaves the exit code as the
    // answer.
    EXPECT_EQ(RunProgram(scratch, {"unzip", "-tqq", archive}).exit_code, 0) << packet;
    // -p writes the member's bytes to standard output with nothing added, so the result can be
    // compared directly with the source file.
    ProgramRun menu = RunProgram(scratch, {"unzip", "-p", archive, "menu1.ans"});
    EXPECT_EQ(menu.out, ReadFile(std::string(DINORO_SOURCE_DIR) + "/sample/screens/" + packet + "/menu1.ans"));
    // Deflated, and made by Unix as plain files of mode 0644 (what pkunzip's
    // check of the central directory lets through).
    ProgramRun details = RunProgram(scratch, {"zipinfo", "-s", archive, "map.ans"});
    // These 20 characters are the mode, the version and the system in zipinfo's short line. The
    // sizes and times after them are left out of the comparison.
    EXPECT_EQ(details.out.substr(0, 20), "-rw-r--r--  6.3 unx ") << details.out;
    // defX is zipinfo's word for a member deflated at maximum compression.
    EXPECT_NE(details.out.find(" defX "), std::string::npos) << details.out;
  }
  EXPECT_EQ(ReadFile(door + "/dnr.ans"), ReadFile(std::string(DINORO_SOURCE_DIR) + "/sample/dnr.ans"));
  EXPECT_EQ(ReadFile(door + "/help.ans"), ReadFile(std::string(DINORO_SOURCE_DIR) + "/sample/help.ans"));
  EXPECT_TRUE(fs::is_directory(door + "/temp"));
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-tqq", door + "/dnrview.zip"}).exit_code, 0);
  // The offline viewers built with the tool, and the callers' README.
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-Z1", door + "/dnrview.zip"}).out, "README.TXT\ndnrview\ndnrview.html\n");
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "dnrview"}).out, ReadFile(DNRVIEW_PROGRAM));
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "dnrview.html"}).out, ReadFile(DNRVIEW_PAGE));
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "README.TXT"}).out,
            ReadFile(std::string(DINORO_SOURCE_DIR) + "/sample/dnrview/README.TXT"));
  // The README names the files as callers receive them: the packet as the
  // door sends it (packet/ROSA.dnr), its members as the packet holds them,
  // and the summary the door's download adds.
  const std::string readme = ReadFile(std::string(DINORO_SOURCE_DIR) + "/sample/dnrview/README.TXT");
  ASSERT_TRUE(fs::exists(door + "/packet/ROSA.dnr"));
  // The command must stand at the end of its line, and the line must end with a carriage return
  // and a line feed, as DOS text does.
  EXPECT_NE(readme.find("./dnrview ROSA.dnr\r\n"), std::string::npos);
  // unzip ends each name with a line feed, so adding one more line gives a uniform list of six
  // names for the loop.
  std::string members = RunProgram(scratch, {"unzip", "-Z1", door + "/packet/ROSA.dnr"}).out + "temp.dat\n";
  // Each pass takes the name between start and the next line feed, then moves one past it. The
  // loop ends when no line feed is left, which is why the last name needs one too.
  for (size_t start = 0, end; (end = members.find('\n', start)) != std::string::npos; start = end + 1) {
    // The name has to open a line of the README, indented by two spaces and followed by at least
    // two more, as in a table of files. A mention within a sentence does not count.
    EXPECT_NE(readme.find("\r\n  " + members.substr(start, end - start) + "  "), std::string::npos)
        << members.substr(start, end - start);
  }
  // The program keeps its execute bits for the caller's unzip.
  EXPECT_NE(RunProgram(scratch, {"zipinfo", door + "/dnrview.zip", "dnrview"}).out.find("-rwxr-xr-x"),
            std::string::npos);
}

// Every file below the directory, by its path from there.
std::vector<std::string> FilesBelow(const std::string& directory) {
  // Directories are not listed, so the door's empty temp directory does not appear. The result is
  // sorted because the iterator's order is unspecified, and callers compare whole lists or take
  // the first entry.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), directory).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(GuideTool, AFullDiskLeavesNoPartialFiles) {
  test_support::TempDirectory scratch;
  // A build without a limit comes first, to learn how large the sample's packets get; the two
  // limits are derived from those sizes.
  const std::string whole = scratch / "whole";
  ASSERT_EQ(Guide(scratch, {"build", kSampleGuide, whole}).exit_code, 0);
  uintmax_t smallest = UINTMAX_MAX, largest = 0;
  for (const auto& entry : fs::directory_iterator(whole + "/packet")) {
    smallest = std::min(smallest, entry.file_size());
    largest = std::max(largest, entry.file_size());
  }
  // The disk fills at the first packet, and at the largest one after others were written.
  for (const rlim_t limit : {static_cast<rlim_t>(smallest - 1), static_cast<rlim_t>(largest - 1)}) {
    // The limit is part of the name, so the second pass starts with a directory of its own.
    const std::string door = scratch / ("door" + std::to_string(limit));
    ProgramRun build = Guide(scratch, {"build", kSampleGuide, door}, limit);
    EXPECT_EQ(build.exit_code, 1) << limit;
    // rfind with position 0 can match only at the start, which makes this a test for a prefix. The
    // packet's name is left open.
    EXPECT_EQ(build.err.rfind("dinoro-guide: cannot write " + door + "/packet/", 0), 0u) << build.err;
    for (const std::string& file : FilesBelow(door)) {
      // A new file is written under its final name plus ".dinoro-" and a process id, then renamed.
      // A failed write must take that temporary away again.
      EXPECT_EQ(file.find(".dinoro-"), std::string::npos) << limit << ": " << file;
      EXPECT_LE(fs::file_size(door + "/" + file), limit) << file;
    }
    // master.dat comes after the packets, so a build that fails at a packet has not created it.
    EXPECT_FALSE(fs::exists(door + "/master.dat")) << limit;
  }
}

// The one-restaurant guide with the restaurant repeated under packets P1 to Pn.
json RepeatedRestaurantGuide(const test_support::TempDirectory& scratch, int count);

TEST(GuideTool, AFullDiskAtMasterDatKeepsItsOldRecords) {
  // Packets of tiny screens fit under the limit; the new master.dat does not.
  test_support::TempDirectory scratch;
  const std::string door = scratch / "door";
  // Two restaurants make a master.dat of 2 * 180 = 360 bytes, which gives the next build old
  // records to protect.
  WriteFile(scratch / "small.json", RepeatedRestaurantGuide(scratch, 2).dump());
  ASSERT_EQ(Guide(scratch, {"build", scratch / "small.json", door}).exit_code, 0);
  std::string master = ReadFile(door + "/master.dat");
  ASSERT_EQ(master.size(), 2u * 180u);
  // The pick count lies in bytes 178 and 179 of a record, low byte first, so a count below 256
  // needs just the first of them.
  master[178] = 9;  // P1 was picked 9 times
  WriteFile(door + "/master.dat", master);

  // The guide's own small viewer files keep dnrview.zip under the limit too.
  WriteFile(scratch / "dnrview/dnrview", "viewer");
  WriteFile(scratch / "dnrview/dnrview.html", "page");
  // Twelve records take 12 * 180 = 2160 bytes, more than the limit of 1000 used below, while each
  // packet of five tiny screens stays under it.
  WriteFile(scratch / "large.json", RepeatedRestaurantGuide(scratch, 12).dump());
  ProgramRun build = Guide(scratch, {"build", scratch / "large.json", door}, 1000);
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_EQ(build.err, "dinoro-guide: cannot write " + door + "/master.dat; its old records are kept\n");
  // The first build packed the default viewer, so finding the new text shows that dnrview.zip had
  // been replaced before master.dat failed.
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "dnrview"}).out, "viewer");
  // The whole file is compared, which covers the count of 9 set above and the absence of any
  // record from the longer guide.
  EXPECT_EQ(ReadFile(door + "/master.dat"), master);
  for (const std::string& file : FilesBelow(door)) EXPECT_EQ(file.find(".dinoro-"), std::string::npos) << file;

  // Into a new door directory: no master.dat at all rather than a partial one.
  const std::string fresh = scratch / "fresh";
  // With no earlier file in the directory, the message has to leave out the part about old records
  // being kept.
  build = Guide(scratch, {"build", scratch / "large.json", fresh}, 1000);
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_EQ(build.err, "dinoro-guide: cannot write " + fresh + "/master.dat\n");
  EXPECT_FALSE(fs::exists(fresh + "/master.dat"));
}

// What a build killed between naming a new file and renaming it leaves
// behind goes with the next build; a live build's temporary and files of
// other names stay.
TEST(GuideTool, ARebuildRemovesTheTemporariesOfAKilledBuild) {
  test_support::TempDirectory scratch;
  const std::string door = scratch / "door";
  ASSERT_EQ(Guide(scratch, {"build", kSampleGuide, door}).exit_code, 0);
  // This gives a process id that belongs to no running process. The child must also be waited for:
  // until then it remains as a zombie, and its id still counts as existing.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  // The list is sorted, so this is the first packet by name. Using one inside packet/ checks that
  // the cleaning reaches below the door directory itself.
  const std::string packet = FilesBelow(door + "/packet").front();
  const std::string killed = "packet/" + packet + ".dinoro-" + std::to_string(dead);
  // The test's own process id stands for a build that is still running, since this process is
  // alive during the rebuild.
  const std::string live = "help.ans.dinoro-" + std::to_string(::getpid());
  const std::vector<std::string> left = {"dnr.ans.dinoro-" + std::to_string(dead), killed, live, "help.ans.new"};
  for (const std::string& file : left) WriteFile(door + "/" + file, "partial");

  ASSERT_EQ(Guide(scratch, {"build", kSampleGuide, door}).exit_code, 0);
  for (const std::string& file : left) {
    // Just two of the four files may remain: the temporary of the living process and the file
    // whose suffix is not the tool's. The two with the dead process id must be gone.
    EXPECT_EQ(fs::exists(door + "/" + file), file == live || file == "help.ans.new") << file;
  }
}

TEST(GuideTool, ListShowsEveryRecordReadablyWithItsPickCount) {
  test_support::TempDirectory scratch;
  const std::string door = scratch / "door";
  ASSERT_EQ(Guide(scratch, {"build", kSampleGuide, door}).exit_code, 0);
  std::string master = ReadFile(door + "/master.dat");
  // This is the low byte of the first record's pick count. The build writes 0 there, so 42 in the
  // listing can come only from this edit.
  master[178] = 42;  // Mama Rosa's was picked 42 times
  WriteFile(door + "/master.dat", master);

  ProgramRun list = Guide(scratch, {"list", door + "/master.dat"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  // The stored codes come back as words: food 1 as Italian, meal flags 6 as Lunch and Dinner. The
  // phone's ten digits are set out with brackets and a hyphen.
  EXPECT_NE(list.out.find("1. Mama Rosa's Trattoria\n"
                          "   picks 42, packet ROSA, phone (312) 555-0142, listed until 2036-12-31\n"
                          "   food Italian, price $11 - $20, seating 51 - 100, reservations Yes, smoking No, "
                          "attire Casual\n"
                          "   meals Lunch, Dinner; services Dine In, Carry Out; payment Visa, MC, American Express\n"),
            std::string::npos)
      << list.out;
  // A listing whose date has passed is marked and still shown under its own number.
  EXPECT_NE(list.out.find("11. Harbor Lights Oyster Bar\n"
                          "   picks 0, packet HARBOR, phone (312) 555-0151, listed until 2024-06-30 (expired)\n"),
            std::string::npos);
  EXPECT_NE(list.out.find("payment none\n"), std::string::npos);  // the bakery takes cash only
  EXPECT_TRUE(list.out.ends_with("\n13 restaurants\n"));
}

TEST(GuideTool, RebuildingKeepsThePickCounts) {
  test_support::TempDirectory scratch;
  const std::string door = scratch / "door";
  ASSERT_EQ(Guide(scratch, {"build", kSampleGuide, door}).exit_code, 0);
  std::string master = ReadFile(door + "/master.dat");
  // Record 5 starts at 4 * 180, and its count is 7 + 1 * 256 = 263. A value above 255 shows that
  // both bytes are carried over.
  master[4 * 180 + 178] = 7;            // Captain Pete's
  master[4 * 180 + 179] = 1;            // 263
  // The old file now has 16 records for a guide of 13. The surplus must be neither counted nor
  // copied, so the new file is back to 13 records.
  master += std::string(180 * 3, 'x');  // records of an older, longer guide
  WriteFile(door + "/master.dat", master);

  ProgramRun rebuild = Guide(scratch, {"build", kSampleGuide, door});
  ASSERT_EQ(rebuild.exit_code, 0) << rebuild.err;
  // All 13 restaurants are reported, those with a count of 0 included.
  EXPECT_NE(rebuild.out.find("kept the pick counts of 13 restaurants"), std::string::npos) << rebuild.out;
  master = ReadFile(door + "/master.dat");
  ASSERT_EQ(master.size(), 13u * 180u);
  EXPECT_EQ(RecordOf(master, 5).PickCount, 263);
  EXPECT_EQ(RecordOf(master, 1).PickCount, 0);
}

TEST(GuideTool, ListOfOddFiles) {
  test_support::TempDirectory scratch;
  // 181 bytes are one whole record and one byte over. The listing shows the record, mentions the
  // remainder and still exits with 0.
  WriteFile(scratch / "short.dat", std::string(181, '\0'));
  ProgramRun list = Guide(scratch, {"list", scratch / "short.dat"});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_NE(list.out.find("1 restaurant; 1 bytes of an incomplete record at the end are ignored"), std::string::npos)
      << list.out;
  // Codes start at 1, so the 0 of an empty record has no word; it is shown as a question mark and
  // the number.
  EXPECT_NE(list.out.find("food ?0"), std::string::npos);

  ProgramRun missing = Guide(scratch, {"list", scratch / "none.dat"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);

  // The exit codes differ by cause: 2 for a command line the tool does not understand, 1 for a
  // command that was understood but failed, as with the missing file above.
  EXPECT_EQ(Guide(scratch, {}).exit_code, 2);
  EXPECT_EQ(Guide(scratch, {"frobnicate", "x"}).exit_code, 2);
}

// A guide of one good restaurant with screens, in the scratch directory.
json OneRestaurantGuide(const test_support::TempDirectory& scratch) {
  // The guide below names no screens folder, so the tool looks in screens/ under the packet's
  // name, beside the guide file.
  fs::create_directories(scratch / "screens/TEST");
  for (const char* screen : {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"}) {
    // Each screen starts by clearing, which keeps it free of the warning about the main screen
    // showing through. Its own file name as text tells the screens apart.
    WriteFile(scratch / (std::string("screens/TEST/") + screen), std::string("\x1b[2J") + screen);
  }
  // The title has no clear and still draws no warning, as the tests for exactly "no problems" rely
  // on. The help screen is drawn over the main screen and needs one.
  WriteFile(scratch / "dnr.ans", "title");
  WriteFile(scratch / "help.ans", "\x1b[2Jhelp");
  fs::create_directories(scratch / "dnrview");
  WriteFile(scratch / "dnrview/README.TXT", "read me");
  // The guide is returned rather than written, so that each test can change a field first and then
  // save it beside the screens. As it stands, it checks without a problem or a warning.
  return json::parse(R"({"restaurants": [{
      "name": "Test Kitchen", "packet": "TEST", "expires": "2030-01-31", "food": "Deli", "price": "$3 - $5",
      "seating": "1 - 25", "reservations": "No", "smoking": "No", "attire": "Casual", "phone": "2125550100",
      "meals": ["Lunch"], "services": [], "payment": ["Visa"]}]})");
}

json RepeatedRestaurantGuide(const test_support::TempDirectory& scratch, int count) {
  json guide = OneRestaurantGuide(scratch);
  // The copy has to be taken before the array is emptied below.
  json one = guide["restaurants"][0];
  // Packets P1, P2 and so on have no screen folders of their own, so each restaurant is pointed at
  // the one that exists.
  one["screens"] = scratch / "screens/TEST";
  guide["restaurants"] = json::array();
  for (int k = 1; k <= count; ++k) {
    // The names must differ, since two restaurants with the same packet are a problem that stops
    // the build.
    one["packet"] = "P" + std::to_string(k);
    guide["restaurants"].push_back(one);
  }
  return guide;
}

// Each case changes one field of a guide that is otherwise good, so the message it looks for can
// come only from that field.
TEST(GuideTool, NamesTheRestaurantAndTheFieldOfEveryProblem) {
  struct Case {
    const char* what;
    const char* field;
    json value;
    const char* message;
  };
  // Several values sit just past a limit: 50 characters for a name that holds 49, 51 for an info
  // line that holds 50, and February 29 in 2025, which is no leap year. A message may be cut
  // short, as with the missing screens, where the text goes on with a path that differs for each
  // scratch directory.
  const Case cases[] = {
      {"unknown food", "food", "Thai", "restaurant 1 \"Test Kitchen\": food: \"Thai\" is not one of \"Italian\","},
      {"price beyond the table", "price", 7,
       "price: 7 is not one of \"$1 - $3\", \"$3 - $5\", \"$6 - $10\", "
       "\"$11 - $20\", \"$20 - $50\", \"$50+\" (or 1 to 6)"},
      {"seating 0", "seating", 0, "seating: 0 is not one of"},
      {"smoking word", "smoking", "Maybe", "smoking: \"Maybe\" is not one of \"Yes\", \"No\" (or 1 to 2)"},
      {"name too long", "name", std::string(50, 'N'), "name: is 50 characters long; at most 49 fit"},
      {"control character in name", "name", "Tab\there", "name: the character \"\t\" cannot be shown"},
      {"info too long", "info", std::string(51, 'i'), "info: is 51 characters long; at most 50 fit"},
      {"packet with a dot", "packet", "A.B", "packet: \"A.B\" may hold only letters, digits and"},
      {"packet with a path", "packet", "../x", "packet: \"../x\" may hold only"},
      {"packet too long", "packet", "TOOLONGNAME", "packet: \"TOOLONGNAME\" must be a name of 1 to 8 characters"},
      {"phone with separators", "phone", "212-555-0100", "phone: \"212-555-0100\" must be exactly 10 digits"},
      {"phone too short", "phone", "55501", "phone: \"55501\" must be exactly 10 digits"},
      {"no leap day", "expires", "2025-02-29", "expires: \"2025-02-29\" is not a date \"YYYY-MM-DD\""},
      {"not a date", "expires", "soon", "expires: \"soon\" is not a date"},
      {"unknown meal", "meals", json::array({"Lunch", "Brunch"}),
       "meals: \"Brunch\" is not one of \"Breakfast\", "
       "\"Lunch\", \"Dinner\""},
      {"misspelt field", "seatng", "1 - 25", "seatng: is not a field of a restaurant"},
      {"screens elsewhere", "screens", "nowhere", "screens: \"" /* path follows */},
  };
  for (const Case& c : cases) {
    test_support::TempDirectory scratch;
    json guide = OneRestaurantGuide(scratch);
    // Assigning to a name the restaurant lacks adds it. That is how the misspelt field, info and
    // screens get into the guide.
    guide["restaurants"][0][c.field] = c.value;
    WriteFile(scratch / "guide.json", guide.dump(2));
    ProgramRun check = Guide(scratch, {"check", scratch / "guide.json"});
    EXPECT_EQ(check.exit_code, 1) << c.what;
    EXPECT_NE(check.err.find(c.message), std::string::npos) << c.what << ":\n" << check.err;
    // build makes the same checks as check and must refuse before it touches the disk; not even
    // the door directory may appear.
    ProgramRun build = Guide(scratch, {"build", scratch / "guide.json", scratch / "door"});
    EXPECT_EQ(build.exit_code, 1) << c.what;
    EXPECT_NE(build.err.find("nothing was built"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(scratch / "door")) << c.what;
  }
}

// One guide carries three separate problems, and a single run has to report all of them instead of
// stopping at the first.
TEST(GuideTool, GuideWideProblems) {
  test_support::TempDirectory scratch;
  json guide = OneRestaurantGuide(scratch);
  json second = guide["restaurants"][0];
  second["name"] = "Second Kitchen";
  // The tool turns packet names into capitals before comparing them, so "test" collides with
  // "TEST", and the message shows the capitals.
  second["packet"] = "test";  // DOS names ignore case
  second.erase("phone");
  guide["restaurants"].push_back(second);
  fs::remove(scratch / "screens/TEST/map.ans");
  WriteFile(scratch / "guide.json", guide.dump(2));
  ProgramRun check = Guide(scratch, {"check", scratch / "guide.json"});
  EXPECT_EQ(check.exit_code, 1);
  const std::string prefix = scratch / "guide.json";
  EXPECT_NE(check.err.find(prefix + ": restaurant 2 \"Second Kitchen\": phone: is missing\n"), std::string::npos)
      << check.err;
  EXPECT_NE(check.err.find("restaurant 2 \"Second Kitchen\": packet: \"TEST\" is already the packet of another"),
            std::string::npos);
  EXPECT_NE(check.err.find("restaurant 1 \"Test Kitchen\": screens: \"" + (scratch / "screens/TEST/map.ans") +
                           "\" is missing"),
            std::string::npos);

  // The comma before the closing brace is what breaks the JSON. The error comes from reading the
  // file, before any restaurant is looked at.
  WriteFile(scratch / "broken.json", "{\"restaurants\": [ {\"name\": \"x\", } ]}");
  ProgramRun broken = Guide(scratch, {"check", scratch / "broken.json"});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_NE(broken.err.find("not valid JSON"), std::string::npos) << broken.err;
}

TEST(GuideTool, AGoodGuideChecksCleanAndAcceptsNumbersAndAnyCase) {
  test_support::TempDirectory scratch;
  json guide = OneRestaurantGuide(scratch);
  // A number is taken as the code itself, so 7 reaches the record unchanged, while the words below
  // are looked up without regard to case.
  guide["restaurants"][0]["food"] = 7;
  guide["restaurants"][0]["attire"] = "formal";
  // Both are other spellings of names that the listing shows as MC and American Express. Their
  // bits are 2 and 4, which gives the flags 6 checked below.
  guide["restaurants"][0]["payment"] = json::array({"mastercard", "AmEx"});
  WriteFile(scratch / "guide.json", guide.dump(2));
  ProgramRun check = Guide(scratch, {"check", scratch / "guide.json"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(check.out, (scratch / "guide.json") + ": 1 restaurant, no problems\n");
  ASSERT_EQ(Guide(scratch, {"build", scratch / "guide.json", scratch / "door"}).exit_code, 0);
  data::RestaurantRecord record = RecordOf(ReadFile(scratch / "door/master.dat"), 1);
  EXPECT_EQ(record.FoodType, 7);
  EXPECT_EQ(record.Attire, 1);
  EXPECT_EQ(record.PaymentFlags, 6);
  // An empty list is allowed and sets no bits; it is not taken for a missing field.
  EXPECT_EQ(record.ServiceFlags, 0);
}

}  // namespace

namespace {

// The width and height a PNG file's header gives, 0 and 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // 4 each for width and height. Checking the length first keeps the reads below within the
  // string.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto big_endian = [&](size_t at) {
    uint32_t value = 0;
    // The most significant byte comes first. The cast matters where char is signed: a width of 720
    // is stored as 0, 0, 2, 208, and without it the 208 would turn negative and fill the upper
    // bits with ones.
    for (size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<uint8_t>(bytes[at + k]);
    return value;
  };
  return {big_endian(16), big_endian(20)};
}

}  // namespace

// The text count times over.
std::string Repeated(const std::string& text, int count) {
  // A count of 0 or less gives an empty string.
  std::string all;
  for (int k = 0; k < count; ++k) all += text;
  return all;
}

TEST(GuideTool, CheckWarnsAboutArtACallersTerminalShowsWrongly) {
  struct Case {
    const char* what;
    // A string rather than a pointer, because some cases are put together from repeated pieces.
    std::string map;
    const char* warning;  // empty: none
  };
  // Cursor positions in the art are row first, then column, both from 1. The case of painted rows
  // fills rows 1 to 22 with a line end after each and row 23 without one, because a line end there
  // would move to row 24 and bring a warning of its own.
  const Case cases[] = {
      {"a row of 81 characters", "\x1b[2J\x1b[2;1H" + std::string(81, 'x'),
       "wider than 80 columns: the caller's terminal wraps it onto the next row (first at row 2, column 81)"},
      {"the cursor put past column 80", "\x1b[2J\x1b[5;85Hx",
       "wider than 80 columns: the caller's terminal wraps it onto "
       "the next row (first at row 5, column 85)"},
      {"a write on row 24", "\x1b[2J\x1b[24;1Hstatus",
       "reaches rows 24 and 25, below the door's 23-row screen (the screen scrolls, or the status line is written "
       "over) (first at row 24, column 1)"},
      {"a line end on row 23", "\x1b[2J\x1b[23;1Hlast\r\n", "reaches rows 24 and 25, below the door's 23-row screen"},
      {"the last column of row 23", "\x1b[2J\x1b[23;80H*",
       "writes the last column of row 23: terminals that wrap at once scroll the screen up (first at row 23, column "
       "80)"},
      // The door sends the packet's screens over its main screen: its title
      // rule from (1, 23) shows through art that neither clears nor covers it.
      {"no clear, homed", "\x1b[1;1H\x1b[0mMap",
       "does not clear the screen: the door sends it over its main screen, which stays visible where the art writes "
       "nothing (first at row 1, column 23)"},
      // Rows painted whole cover the main screen; column 80 is blank on it.
      {"no clear, covered",
       "\x1b[0m\x1b[1;1H" + Repeated("\x1b[44m" + std::string(79, ' ') + "\r\n", 22) + "\x1b[44m" +
           std::string(79, ' '),
       ""},
      {"the screen cleared with a form feed", "\f\x1b[1;1HMap", ""},
      {"a clear after some text", "ok\x1b[2J", ""},
      {"sound art to the edges",
       "\x1b[2J\x1b[0m\x1b[1;1H\x1b[22;80H*\x1b[23;79H*\x1b[1;1H" + std::string(80, '=') + "\x1b[0m\r\n", ""},
  };
  for (const Case& c : cases) {
    test_support::TempDirectory scratch;
    json guide = OneRestaurantGuide(scratch);
    // Only map.ans is replaced; the other screens clear first and bring no warnings, so the count
    // of one belongs to this art.
    WriteFile(scratch / "screens/TEST/map.ans", c.map);
    WriteFile(scratch / "guide.json", guide.dump());
    ProgramRun check = Guide(scratch, {"check", scratch / "guide.json"});
    // Warnings do not make a guide fail: the exit code stays 0 and the summary still says there
    // are no problems.
    EXPECT_EQ(check.exit_code, 0) << c.what;
    // The join with the scratch path yields plain text, so the rest of the message can follow the
    // file name in the same literal.
    const std::string prefix = scratch / "screens/TEST/map.ans: warning: ";
    if (std::string(c.warning).empty()) {
      // The whole output is compared here, so a stray warning about any screen fails the case.
      EXPECT_EQ(check.out, scratch / "guide.json: 1 restaurant, no problems\n") << c.what;
    } else {
      EXPECT_EQ(check.out.rfind(prefix + c.warning, 0), 0u) << c.what << "\n" << check.out;
      EXPECT_NE(check.out.find("1 restaurant, no problems, 1 warning about the art\n"), std::string::npos) << c.what;
    }
  }
  // The bundled sample's art is sound; its help is a box meant to stand
  // over the main screen, whose title and banner stay in sight.
  test_support::TempDirectory scratch;
  EXPECT_EQ(Guide(scratch, {"check", kSampleGuide}).out,
            std::string(DINORO_SOURCE_DIR) +
                "/sample/help.ans: warning: does not clear the screen: the door sends it over its main screen, which "
                "stays visible where the art writes nothing (first at row 1, column 23)\n" +
                kSampleGuide + ": 13 restaurants, no problems, 1 warning about the art\n");
}

TEST(GuideTool, CheckWarnsAboutTextThatLandsWhereTheMainScreenLeftTheCursor) {
  // The panel ends with "American Express" at (20, 62): a host file of
  // "ok" and a line end shows "American Expressok" in the door.
  test_support::TempDirectory scratch;
  json guide = OneRestaurantGuide(scratch);
  // nlohmann reads this braced list as an array. It would become an object only if each element
  // were itself a pair with a string first.
  guide["restaurants"][0]["payment"] = {"Visa", "American Express"};
  // The text neither clears the screen nor moves the cursor, so it earns both warnings. "American
  // Express" has 16 characters and starts at column 62, which leaves the cursor at 62 + 16 = 78,
  // the column named in the message.
  WriteFile(scratch / "screens/TEST/host.ans", "ok\r\n");
  WriteFile(scratch / "guide.json", guide.dump());
  const std::string prefix = scratch / "screens/TEST/host.ans: warning: ";
  // Comparing the whole output also fixes the order of the two warnings and the plural in the
  // summary.
  EXPECT_EQ(Guide(scratch, {"check", scratch / "guide.json"}).out,
            prefix +
                "does not clear the screen: the door sends it over its main screen, which stays visible where the "
                "art writes nothing (first at row 1, column 23)\n" +
                prefix +
                "does not home the cursor first: its text starts where the door's main screen left the cursor (row "
                "20, column 78)\n" +
                (scratch / "guide.json") + ": 1 restaurant, no problems, 2 warnings about the art\n");
  // preview draws it so, over the main screen with the panel.
  ASSERT_EQ(Guide(scratch, {"preview", scratch / "guide.json", scratch / "pictures"}).exit_code, 0);
  EXPECT_NE(ReadFile(scratch / "pictures/TEST-host.ans").find("American Expressok"), std::string::npos);
}

TEST(GuideTool, PreviewDrawsTheMainScreenAndEveryScreenAsPictures) {
  test_support::TempDirectory scratch;
  json guide = OneRestaurantGuide(scratch);
  // This art does not clear the screen, so it would bring a warning; preview draws the pictures
  // all the same.
  WriteFile(scratch / "screens/TEST/map.ans", "\x1b[0m\x1b[1;1H\x1b[1;33;44mMAP\x1b[0m\r\n");
  WriteFile(scratch / "guide.json", guide.dump());
  const std::string out = scratch / "pictures";
  ProgramRun preview = Guide(scratch, {"preview", scratch / "guide.json", out});
  ASSERT_EQ(preview.exit_code, 0) << preview.err;
  // Eight pictures: the title, the help, the restaurant's main screen and its five screens.
  EXPECT_EQ(preview.out, "Drew 8 pictures in " + out + "\n");
  // The main screen as the door draws it, the restaurant's panel over it.
  const std::string main_screen = ReadFile(out + "/TEST-main.ans");
  // The text is drawn with a color change before the number, so the search has to include those
  // escape sequences.
  EXPECT_NE(main_screen.find("Number of Restaurants in BBS Data File: \x1b[34m \x1b[1;37m1\x1b"), std::string::npos);
  EXPECT_NE(main_screen.find("Test Kitchen"), std::string::npos);
  // 80 columns of 9 pixels; the main screen's 23 rows of 16.
  EXPECT_EQ(PngSize(ReadFile(out + "/TEST-main.png")), std::make_pair(720u, 368u));
  // Only the width is checked for these, 80 columns of 9 pixels.
  for (const char* picture : {"title", "help", "TEST-restad", "TEST-menu1", "TEST-menu2", "TEST-map", "TEST-host"}) {
    EXPECT_EQ(PngSize(ReadFile(out + "/" + picture + ".png")).first, 720u) << picture;
  }
  // A guide with problems draws nothing.
  guide["restaurants"][0]["food"] = "Thai";
  WriteFile(scratch / "bad.json", guide.dump());
  EXPECT_EQ(Guide(scratch, {"preview", scratch / "bad.json", scratch / "none"}).exit_code, 1);
  EXPECT_FALSE(fs::exists(scratch / "none"));
}

namespace {

// The guide a sysop starts from: init lays the sample out (without its
// viewer folder), the copy checks clean and builds, with the viewers and
// the callers' README the tool packs by default; init never writes over a
// guide.
TEST(GuideTool, InitLaysTheSampleOutAndTheNewGuideBuildsWithTheDefaultViewer) {
  test_support::TempDirectory scratch;
  const std::string sample = std::string(DINORO_SOURCE_DIR) + "/sample";
  ProgramRun init = Guide(scratch, {"init", scratch / "mine"});
  ASSERT_EQ(init.exit_code, 0) << init.err;
  const std::string guide = scratch / "mine/guide.json";
  // 65 is 13 restaurants with 5 screens each. The message also spells out the next commands with
  // the new guide's path in them.
  EXPECT_EQ(init.out, "Laid out a new guide in " + scratch / "mine" +
                          " from the sample: guide.json, dnr.ans, help.ans, 65 screen files in screens/.\n"
                          "Next: edit " +
                          guide + " and the screens, then\n  dinoro-guide check " + guide + "\n  dinoro-guide build " +
                          guide + " DOORDIR\n");
  std::vector<std::string> expected = FilesBelow(sample);
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [](const std::string& file) {
                                  // These two folders of the sample are not part of a new guide,
                                  // so they are taken out of the expected list.
                                  return file.rfind("dnrview/", 0) == 0 || file.rfind("tools/", 0) == 0;
                                }),
                 expected.end());
  // Both lists come sorted from FilesBelow, so they can be compared as they are. This fails on a
  // missing file and on an extra one.
  ASSERT_EQ(FilesBelow(scratch / "mine"), expected);
  for (const std::string& file : expected)
    EXPECT_EQ(ReadFile(scratch / ("mine/" + file)), ReadFile(sample + "/" + file));
  // The sample's help box is meant to stand over the main screen: its one warning.
  EXPECT_EQ(Guide(scratch, {"check", guide}).out,
            scratch / "mine/help.ans" +
                ": warning: does not clear the screen: the door sends it over its main screen, which stays visible "
                "where the art writes nothing (first at row 1, column 23)\n" +
                guide + ": 13 restaurants, no problems, 1 warning about the art\n");

  const std::string door = scratch / "door";
  // The copy has no dnrview folder, so the three files found in dnrview.zip must be the ones that
  // come with the tool.
  ASSERT_EQ(Guide(scratch, {"build", guide, door}).exit_code, 0);
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-Z1", door + "/dnrview.zip"}).out, "README.TXT\ndnrview\ndnrview.html\n");
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "README.TXT"}).out,
            ReadFile(sample + "/dnrview/README.TXT"));
  // The program callers download is stripped: no symbol table, no debugging information.
  const std::string viewer = RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "dnrview"}).out;
  // The literal is split because a hex escape takes in every hex digit that follows: in "\x7fELF"
  // the E would become part of the number.
  EXPECT_EQ(viewer.rfind("\x7f"
                         "ELF",
                         0),
            0u);
  // An ELF file stores its section names as plain text, so a section that is present would show up
  // in this search.
  for (const char* section : {".symtab", ".debug_info", ".debug_line"}) {
    EXPECT_EQ(viewer.find(section), std::string::npos) << section;
  }

  // A second init over the guide writes nothing.
  WriteFile(guide, "my edits");
  ProgramRun again = Guide(scratch, {"init", scratch / "mine"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, "dinoro-guide: " + guide + " already exists; init lays a guide out only where none is\n");
  EXPECT_EQ(ReadFile(guide), "my edits");
}

TEST(GuideTool, AViewerFolderReplacesThePackedFilesOfItsNamesAndANamedOneMustExist) {
  test_support::TempDirectory scratch;
  json guide = OneRestaurantGuide(scratch);  // its dnrview/ holds a README of its own
  WriteFile(scratch / "guide.json", guide.dump());
  const std::string door = scratch / "door";
  ASSERT_EQ(Guide(scratch, {"build", scratch / "guide.json", door}).exit_code, 0);
  // The folder replaces file by file: its README goes into the archive, while the viewer program
  // it lacks still comes from the tool.
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "README.TXT"}).out, "read me");
  EXPECT_EQ(RunProgram(scratch, {"unzip", "-p", door + "/dnrview.zip", "dnrview"}).out, ReadFile(DNRVIEW_PROGRAM));
  // Named in the guide, a missing folder is a problem; by default it is none.
  guide["viewer"] = "elsewhere";
  WriteFile(scratch / "named.json", guide.dump());
  ProgramRun named = Guide(scratch, {"check", scratch / "named.json"});
  EXPECT_EQ(named.exit_code, 1);
  // A relative folder is taken from the guide file's place, so the message shows the full path
  // beneath the scratch directory.
  EXPECT_NE(named.err.find("guide: viewer: \"" + scratch / "elsewhere" + "\" is not a directory\n"), std::string::npos)
      << named.err;
  // With the folder gone, the guide that does not name one still checks, because the tool's own
  // files take over.
  fs::remove_all(scratch / "dnrview");
  EXPECT_EQ(Guide(scratch, {"check", scratch / "guide.json"}).exit_code, 0);
}

TEST(GuideTool, AnswersVersionAndHelpAndRefusesWhatItDoesNotKnow) {
  test_support::TempDirectory scratch;
  // DINORO_VERSION is a string literal from the build, joined here with its neighbors when the
  // test is compiled.
  EXPECT_EQ(Guide(scratch, {"--version"}).out, "dinoro-guide " DINORO_VERSION "\n");
  const ProgramRun help = Guide(scratch, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("usage: dinoro-guide init DIR ", 0), 0u) << help.out;
  // The cases are no command, commands with an argument missing, an unknown command and an unknown
  // option. Each prints the usage as an error with exit code 2, while --help prints it as normal
  // output with 0.
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {}, {"init"}, {"build", "guide.json"}, {"publish", "guide.json"}, {"--versions"}}) {
    const ProgramRun run = Guide(scratch, wrong);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err.rfind("usage: dinoro-guide init DIR ", 0), 0u);
  }
}

// The guide in the manual page, as man shows it through either formatter,
// is a guide that checks: its quotes and hyphens survive.
TEST(GuideTool, TheManualPagesGuideExampleIsCopyable) {
  for (const char* formatter : {"groff -man -Tutf8 -P-cbou", "mandoc -Tutf8 -Owidth=80"}) {
    test_support::TempDirectory scratch;
    const std::string page = std::string(DINORO_SOURCE_DIR) + "/man/dinoro-guide.1";
    // The pipe needs a shell. col -b removes the backspaces with which a formatter overprints bold
    // and underlined text, leaving the characters a reader would copy.
    const std::string shown =
        RunProgram(scratch, {"sh", "-c", std::string(formatter) + " '" + page + "' | col -b"}).out;
    // The example is recognized by its first key and ends at the first "]}" after it. If the start
    // is not found, the search for the end begins past the text and fails too, so the one
    // assertion covers both.
    const size_t start = shown.find("{\"title\"");
    const size_t end = shown.find("]}", start);
    ASSERT_NE(end, std::string::npos) << formatter << shown;
    // The 2 takes in the closing "]}" itself, without which the JSON would be incomplete.
    WriteFile(scratch / "guide.json", shown.substr(start, end + 2 - start));
    // Screens that clear the screen first, as a new guide's art should.
    WriteFile(scratch / "dnr.ans", "\x1b[2Jtitle");
    WriteFile(scratch / "help.ans", "\x1b[2Jhelp");
    // The folder has to carry the packet name that the example uses, since that is where the tool
    // looks for the screens.
    fs::create_directories(scratch / "screens/ROSA");
    for (const char* screen : {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"}) {
      WriteFile(scratch / (std::string("screens/ROSA/") + screen), std::string("\x1b[2J") + screen);
    }
    const ProgramRun check = Guide(scratch, {"check", scratch / "guide.json"});
    // The exact output allows neither a problem nor a warning, so the example must survive the
    // formatter whole.
    EXPECT_EQ(check.out, scratch / "guide.json" + ": 1 restaurant, no problems\n") << formatter << check.err;
  }
}

// The completion as bash runs it: the commands, then the files each takes.
TEST(GuideTool, BashCompletesTheCommandsAndTheirFiles) {
  test_support::TempDirectory scratch;
  // One guide, one file of another kind and one directory: enough to see which of them each
  // command offers.
  WriteFile(scratch / "guide.json", "{}");
  WriteFile(scratch / "notes.txt", "");
  fs::create_directories(scratch / "door");
  // Does by hand what bash does on the Tab key: it sets the words of the line and the index of the
  // one being completed, calls the function and prints its answers. Sorting makes the order
  // predictable, and changing to the scratch directory limits the file names to those created
  // there.
  const auto complete = [&](const std::string& words, int word) {
    const std::string script = "source /usr/share/bash-completion/bash_completion; source '" DINORO_SOURCE_DIR
                               "/tools/dinoro-guide.bash-completion'; cd '" +
                               scratch.path() + "'; COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(word) +
                               "; _dinoro_guide; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    return RunProgram(scratch, {"bash", "-c", script}).out;
  };
  // '' is an empty word under the cursor, so every command and option is offered.
  EXPECT_EQ(complete("dinoro-guide ''", 1), "--help\n--version\nbuild\ncheck\ninit\nlist\npreview\n");
  EXPECT_EQ(complete("dinoro-guide b", 1), "build\n");
  // check offers the JSON file and the directory, through which a guide may be reached, and leaves
  // notes.txt out.
  EXPECT_EQ(complete("dinoro-guide check ''", 2), "door\nguide.json\n");
  // The third word of build is the door, so the guide file is no longer offered; init takes a
  // directory in the same way.
  EXPECT_EQ(complete("dinoro-guide build guide.json ''", 3), "door\n");
  EXPECT_EQ(complete("dinoro-guide init ''", 2), "door\n");
}

}  // namespace
