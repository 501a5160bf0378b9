// dinoro-guide: the sysop's tool that builds a door directory (master.dat,
// the packets, the screens, the offline viewer archive) from a readable
// guide file, lays a new guide out from the sample, checks a guide, draws
// its screens and lists an existing master.dat. Writes only inside the
// directory it is given (the door directory, the new guide's, the pictures').
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/day_number.hpp"
#include "data/packet_name.hpp"
#include "data/restaurant_screens.hpp"
#include "data/value_labels.hpp"
#include "platform/dos_names.hpp"
#include "platform/durable_file.hpp"
#include "platform/exclusive_open.hpp"
#include "platform/spawn.hpp"
#include "toolkit/session/clock.hpp"
#include "tools/art_check.hpp"
#include "tools/guide_file.hpp"
#include "tools/screen_pictures.hpp"
#include "tools/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;

// How long the build waits for a door that holds master.dat.
constexpr int kLockWaitMilliseconds = 20000;
constexpr int kLockRetryMilliseconds = 100;

// "1 restaurant", "13 restaurants".
std::string CountOf(size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

void PrintUsage(std::ostream& out) {
  out << "usage: dinoro-guide init DIR                    lay a new guide out in DIR from the sample guide\n"
         "       dinoro-guide check GUIDE.json           check the guide and name every problem\n"
         "       dinoro-guide build GUIDE.json DOORDIR   build the door directory from the guide\n"
         "       dinoro-guide list MASTER.DAT            show each restaurant of a data file\n"
         "       dinoro-guide preview GUIDE.json OUTDIR  draw every screen to PNG pictures in OUTDIR\n"
         "       dinoro-guide --help | --version\n"
         "A sysop's first day: init, edit DIR/guide.json and the screens, check, build.\n"
         "check also warns about art a caller's terminal shows wrongly: wider than 80 columns, reaching\n"
         "rows 24 and 25, writing the last column of row 23 (the screen scrolls), and, for the help and\n"
         "the packet's screens, which the door sends over its main screen, art that does not clear the\n"
         "screen (the main screen shows through) or does not home the cursor first.\n"
         "preview writes OUTDIR/NAME-main.png (the main screen with the restaurant's panel, as the door\n"
         "draws it), OUTDIR/NAME-restad.png, -menu1, -menu2, -map, -host (the packet's screens over it,\n"
         "as the door shows them), title.png (on the cleared screen) and help.png (over the main screen),\n"
         "rendered by libansilove as an 80-column PC terminal shows them, each with its ANSI bytes beside\n"
         "(NAME-main.ans, ...), through dinoro-picture, of the dinoro-preview package.\n";
}

// The guide's format, for --help.
void PrintGuideFormat(std::ostream& out) {
  out << "\nThe guide is JSON: {\"title\": \"dnr.ans\", \"help\": \"help.ans\", \"restaurants\": [ ... ]}\n"
         "(paths from the guide's folder; those are the defaults). An optional \"viewer\" names a folder\n"
         "(by default dnrview, when it exists) whose files replace the packed viewer's of the same name\n"
         "(dnrview, dnrview.html, README.TXT). Each restaurant:\n"
         "  name          up to 49 characters\n"
         "  info          optional, up to 50 characters, carried into downloaded packets\n"
         "  expires       last listed day, \"YYYY-MM-DD\"\n"
         "  food          Italian Greek Spanish American Seafood Chinese Deli Bakery Bar (or 1-9)\n"
         "  price         \"$1 - $3\" \"$3 - $5\" \"$6 - $10\" \"$11 - $20\" \"$20 - $50\" \"$50+\" (or 1-6)\n"
         "  seating       \"1 - 25\" \"26 - 50\" \"51 - 100\" \"100 - 200\" \"200+\" (or 1-5)\n"
         "  reservations  Yes or No;  smoking  Yes or No;  attire  Formal or Casual\n"
         "  meals         list of Breakfast, Lunch, Dinner\n"
         "  services      list of \"Dine In\", \"Carry Out\", Delivery\n"
         "  payment       list of Visa, MC, \"American Express\"\n"
         "  phone         ten digits, \"3125550142\"\n"
         "  packet        DOS base name of up to 8 characters; the packet is packet/NAME.dnr\n"
         "  screens       optional folder of restad.ans menu1.ans menu2.ans map.ans host.ans\n"
         "                (default screens/NAME)\n"
         "build keeps the pick counts of restaurants already in DOORDIR/master.dat (by packet name).\n";
}

// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  bytes = content.str();
  return static_cast<bool>(in) || in.eof();
}

// Writes a file through a temporary name and a rename, flushed to the disk,
// so that a door never finds it half written (ReplaceFileDurably).
bool WriteWholeFile(const fs::path& path, const std::string& bytes) {
  return platform::ReplaceFileDurably(path.string(), bytes);
}

// Prints every problem and says how many there were, with what follows.
int ReportProblems(const std::string& guide_path, const std::vector<std::string>& problems, const char* outcome) {
  for (const std::string& problem : problems) std::cerr << guide_path << ": " << problem << "\n";
  std::cerr << guide_path << ": " << CountOf(problems.size(), "problem") << outcome << "\n";
  return kExitErrors;
}

// A zip archive of the named files.
bool BuildArchive(const fs::path& archive, const std::vector<fs::path>& files, std::string& failure) {
  std::vector<tools::ZipMember> members;
  for (const fs::path& file : files) {
    tools::ZipMember member{file.filename().string(), {}, 0};
    // A script of the viewer keeps its execute bits.
    const auto permissions = static_cast<uint32_t>(fs::status(file).permissions() & fs::perms::mask);
    if ((permissions & 0111) != 0) member.permissions = permissions;
    if (!ReadWholeFile(file, member.bytes)) {
      failure = "cannot read " + file.string();
      return false;
    }
    members.push_back(std::move(member));
  }
  const std::optional<std::string> bytes = tools::BuildZip(members, toolkit::Now());
  if (!bytes) {
    failure = "cannot pack " + archive.string();
    return false;
  }
  if (!WriteWholeFile(archive, *bytes)) {
    failure = "cannot write " + archive.string();
    return false;
  }
  return true;
}

// The plain, not hidden files of a directory, in name order.
std::vector<fs::path> PlainFilesOf(const fs::path& directory) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A file the package installs: under the tool's installed prefix (the
// running program is PREFIX/bin/dinoro-guide) when it is there, else the
// one of the build the tool was made in; when neither is, the installed
// place, which the tool's message then names.
fs::path InstalledOrBuilt(const fs::path& under_prefix, const fs::path& built) {
  std::error_code error;
  const fs::path tool = fs::read_symlink("/proc/self/exe", error);
  fs::path installed = error ? fs::path() : tool.parent_path().parent_path() / under_prefix;
  if (!installed.empty() && fs::exists(installed, error)) return installed;
  return fs::exists(built, error) || installed.empty() ? built : installed;
}

// The sample guide that init lays out (installed in share/dinoro/sample).
fs::path SampleGuideDirectory() { return InstalledOrBuilt("share/dinoro/sample", DINORO_SAMPLE_DIRECTORY); }

// The offline viewer as the package gives it: the terminal program, the
// browser page and the callers' README.TXT of the sample guide.
std::vector<fs::path> BuiltViewerFiles() {
  return {InstalledOrBuilt("bin/dnrview", DNRVIEW_PROGRAM), InstalledOrBuilt("share/dinoro/dnrview.html", DNRVIEW_PAGE),
          SampleGuideDirectory() / "dnrview" / "README.TXT"};
}

// The offline viewer's files: the package's, each replaced by the file of
// that name in the guide's viewer folder (say a dnrview built for another
// system, or a README of the sysop's own), with any other file of that
// folder added.
std::vector<fs::path> ViewerFiles(const fs::path& viewer_directory) {
  std::vector<fs::path> files;
  if (!viewer_directory.empty()) files = PlainFilesOf(viewer_directory);
  for (const fs::path& built : BuiltViewerFiles()) {
    const bool held = std::any_of(files.begin(), files.end(),
                                  [&](const fs::path& file) { return file.filename() == built.filename(); });
    if (!held) files.push_back(built);
  }
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

// Pauses the guide tool between two attempts at the doors' lock.
void PauseMilliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Opens master.dat exclusively, waiting while a running door holds it.
platform::ExclusiveOpen LockMasterFile(const fs::path& path) {
  const platform::RetryPlan plan{kLockWaitMilliseconds, kLockRetryMilliseconds, kLockRetryMilliseconds,
                                 &PauseMilliseconds};
  return platform::OpenExclusiveRetrying(path.string(), "r+b", plan);
}

// Everything the open file holds.
std::string ReadRest(std::FILE* stream) {
  std::string bytes;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, got);
  return bytes;
}

// The pick counts of the whole records in a data file's bytes, by packet name.
std::map<std::string, uint16_t> PickCountsOf(const std::string& file) {
  std::map<std::string, uint16_t> counts;
  data::RecordBytes bytes;
  for (size_t at = 0; at + bytes.size() <= file.size(); at += bytes.size()) {
    std::memcpy(bytes.data(), file.data() + at, bytes.size());
    data::RestaurantRecord record = data::DecodeRecord(bytes);
    counts[platform::UpperCase(tools::StoredPacketName(record))] = record.PickCount;
  }
  return counts;
}

// Writes the bytes over the open file from its start and cuts it to them,
// straight to its descriptor, so that a failed write leaves nothing pending.
bool OverwriteOpenFile(std::FILE* stream, const std::string& bytes) {
  return platform::OverwriteDurably(fileno(stream), bytes);
}

// Writes master.dat under the doors' lock, keeping the pick counts of
// restaurants that were there before (matched by packet name).
bool WriteMasterFile(const fs::path& path, tools::Guide& guide, int& kept, std::string& failure) {
  std::error_code error;
  const bool existed = fs::exists(path, error);
  platform::ExclusiveOpen open = LockMasterFile(path);
  if (open.result != platform::Result::kOk) {
    failure = open.result == platform::Result::kAccessDenied
                  ? path.string() + " is held by a running door; try again when it lets go"
                  : "cannot open " + path.string();
    return false;
  }
  const std::string old_bytes = ReadRest(open.stream);
  std::map<std::string, uint16_t> counts = PickCountsOf(old_bytes);
  std::string bytes;
  kept = 0;
  for (tools::GuideRestaurant& restaurant : guide.restaurants) {
    auto found = counts.find(platform::UpperCase(tools::StoredPacketName(restaurant.record)));
    if (found != counts.end()) {
      restaurant.record.PickCount = found->second;
      ++kept;
    }
    data::RecordBytes record = data::EncodeRecord(restaurant.record);
    bytes.append(record.begin(), record.end());
  }
  const bool written = OverwriteOpenFile(open.stream, bytes);
  if (!written) {
    // A full disk must not leave a mix of new and old records: the old ones
    // go back into the room they had.
    const bool restored = OverwriteOpenFile(open.stream, old_bytes);
    failure = "cannot write " + path.string() + (existed && restored ? "; its old records are kept" : "");
  }
  platform::CloseExclusive(open.stream);
  if (!written && !existed) fs::remove(path, error);
  return written;
}

// build GUIDE DOORDIR
int Build(const std::string& guide_path, const fs::path& door) {
  std::vector<std::string> problems;
  tools::Guide guide = tools::ReadGuide(guide_path, problems);
  if (!problems.empty()) return ReportProblems(guide_path, problems, "; nothing was built");

  std::error_code error;
  for (const fs::path& directory : {door, door / "packet", door / "temp"}) {
    fs::create_directories(directory, error);
    if (error) {
      std::cerr << "dinoro-guide: cannot create " << directory.string() << ": " << error.message() << "\n";
      return kExitErrors;
    }
  }
  std::string failure;
  for (const tools::GuideRestaurant& restaurant : guide.restaurants) {
    std::vector<fs::path> screens;
    for (const char* screen : data::RestaurantFileNames) {
      screens.push_back(fs::path(restaurant.screens_directory) / screen);
    }
    fs::path archive = door / "packet" / (tools::StoredPacketName(restaurant.record) + ".dnr");
    if (!BuildArchive(archive, screens, failure)) break;
  }
  std::string title, help;
  if (failure.empty()) {
    if (!ReadWholeFile(guide.title_screen, title) || !WriteWholeFile(door / "dnr.ans", title) ||
        !ReadWholeFile(guide.help_screen, help) || !WriteWholeFile(door / "help.ans", help)) {
      failure = "cannot copy the title and help screens";
    }
  }
  if (failure.empty()) BuildArchive(door / "dnrview.zip", ViewerFiles(guide.viewer_directory), failure);
  int kept = 0;
  if (failure.empty()) WriteMasterFile(door / "master.dat", guide, kept, failure);
  if (!failure.empty()) {
    std::cerr << "dinoro-guide: " << failure << "\n";
    return kExitErrors;
  }
  std::cout << "Built " << door.string() << ": master.dat with " << CountOf(guide.restaurants.size(), "restaurant")
            << ", " << CountOf(guide.restaurants.size(), "packet") << ", dnr.ans, help.ans, dnrview.zip";
  if (kept > 0) std::cout << "; kept the pick counts of " << CountOf(static_cast<size_t>(kept), "restaurant");
  std::cout << "\n";
  return 0;
}

// Prints a warning line for each fault of the art; how many there were.
size_t PrintArtWarnings(const fs::path& file, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::cout << file.string() << ": warning: " << warning << "\n";
  return warnings.size();
}

// The warnings about each screen file of the guide: the title on its
// cleared screen, the help over the main screen, and each restaurant's five
// over the main screen with its panel, as the door sends them. How many.
size_t WarnAboutArt(const tools::Guide& guide) {
  const int count = static_cast<int>(guide.restaurants.size());
  size_t warnings = 0;
  auto warn = [&](const fs::path& file, const toolkit::ScreenModel* main_screen) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return;  // ReadGuide has named a screen it cannot read
    warnings += PrintArtWarnings(file, tools::ArtWarnings(bytes));
    if (main_screen != nullptr) warnings += PrintArtWarnings(file, tools::OverdrawWarnings(bytes, *main_screen));
  };
  warn(guide.title_screen, nullptr);
  const toolkit::ScreenModel plain_main_screen = tools::MainScreen(nullptr, count);
  warn(guide.help_screen, &plain_main_screen);
  for (const tools::GuideRestaurant& restaurant : guide.restaurants) {
    const toolkit::ScreenModel main_screen = tools::MainScreen(&restaurant.record, count);
    for (const char* screen : data::RestaurantFileNames)
      warn(fs::path(restaurant.screens_directory) / screen, &main_screen);
  }
  return warnings;
}

// check GUIDE
int Check(const std::string& guide_path) {
  std::vector<std::string> problems;
  tools::Guide guide = tools::ReadGuide(guide_path, problems);
  if (!problems.empty()) return ReportProblems(guide_path, problems, "");
  const size_t warnings = WarnAboutArt(guide);
  std::cout << guide_path << ": " << CountOf(guide.restaurants.size(), "restaurant") << ", no problems";
  if (warnings > 0) std::cout << ", " << CountOf(warnings, "warning") << " about the art";
  std::cout << "\n";
  return 0;
}

// The picture renderer: a program of its own (installed by the
// dinoro-preview package) so that the tool, and the door's package, need
// none of the graphics libraries it draws with.
fs::path PictureProgram() { return InstalledOrBuilt("libexec/dinoro/dinoro-picture", DINORO_PICTURE_PROGRAM); }

// Draws the screen file to a PNG picture through the picture renderer,
// which names its own failure on standard error.
bool DrawPicture(const fs::path& screen, const fs::path& picture, std::string& failure) {
  const std::string program = PictureProgram().string();
  std::error_code error;
  if (!fs::is_regular_file(program, error)) {
    failure = "preview draws through " + program + ", which is not installed (the dinoro-preview package)";
    return false;
  }
  const std::string from = screen.string(), to = picture.string();
  const char* const arguments[] = {program.c_str(), from.c_str(), to.c_str(), nullptr};
  if (platform::Spawn(program.c_str(), arguments, nullptr, {-1, STDOUT_FILENO, STDERR_FILENO}) != 0) {
    failure = "cannot draw " + to;
    return false;
  }
  return true;
}

// The files of the sample guide that init copies, relative to it: the
// guide, the title and help screens and every restaurant's screens. The
// viewer folder stays behind: a new guide packs the installed viewer.
std::vector<fs::path> SampleGuideFiles(const fs::path& sample) {
  std::vector<fs::path> files = {"guide.json", "dnr.ans", "help.ans"};
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sample / "screens", error)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), sample));
  }
  std::sort(files.begin() + 3, files.end());
  return files;
}

// init DIR: a new guide laid out from the sample, never over a file there.
int Init(const fs::path& directory) {
  const fs::path sample = SampleGuideDirectory();
  const std::vector<fs::path> files = SampleGuideFiles(sample);
  std::error_code error;
  for (const fs::path& file : files) {
    if (fs::symlink_status(directory / file, error).type() != fs::file_type::not_found) {
      std::cerr << "dinoro-guide: " << (directory / file).string()
                << " already exists; init lays a guide out only where none is\n";
      return kExitErrors;
    }
  }
  for (const fs::path& file : files) {
    const fs::path target = directory / file;
    fs::create_directories(target.parent_path(), error);
    if (!error) fs::copy_file(sample / file, target, error);
    // The copies are the sysop's to edit, whatever the installed files' mode.
    if (!error) fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    if (error) {
      std::cerr << "dinoro-guide: cannot copy " << (sample / file).string() << " to " << target.string() << ": "
                << error.message() << "\n";
      return kExitErrors;
    }
  }
  const std::string guide = (directory / "guide.json").string();
  std::cout << "Laid out a new guide in " << directory.string() << " from the sample: guide.json, dnr.ans, help.ans, "
            << CountOf(files.size() - 3, "screen file") << " in screens/.\n"
            << "Next: edit " << guide << " and the screens, then\n"
            << "  dinoro-guide check " << guide << "\n"
            << "  dinoro-guide build " << guide << " DOORDIR\n";
  return 0;
}

// preview GUIDE OUTDIR: every screen as the door shows it, as PNG with its
// ANSI bytes beside: the title on its cleared screen, the help over the
// main screen, each restaurant's main screen with its panel and its five
// screens over that.
int Preview(const std::string& guide_path, const fs::path& out) {
  std::vector<std::string> problems;
  tools::Guide guide = tools::ReadGuide(guide_path, problems);
  if (!problems.empty()) return ReportProblems(guide_path, problems, "; no pictures drawn");
  std::error_code error;
  fs::create_directories(out, error);
  std::string failure;
  int pictures = 0;
  auto draw = [&](const toolkit::ScreenModel& screen, const std::string& stem) {
    if (!failure.empty()) return;
    const fs::path ansi = out / (stem + ".ans");
    if (!WriteWholeFile(ansi, tools::ScreenModelAsAnsi(screen))) {
      failure = "cannot write " + ansi.string();
      return;
    }
    pictures += DrawPicture(ansi, out / (stem + ".png"), failure);
  };
  auto draw_file = [&](const toolkit::ScreenModel& backdrop, const fs::path& file, const std::string& stem) {
    std::string bytes;
    if (failure.empty() && !ReadWholeFile(file, bytes)) failure = "cannot read " + file.string();
    draw(tools::ScreenFileOver(backdrop, bytes), stem);
  };
  const int count = static_cast<int>(guide.restaurants.size());
  draw_file(tools::ClearedScreen(), guide.title_screen, "title");
  draw_file(tools::MainScreen(nullptr, count), guide.help_screen, "help");
  for (const tools::GuideRestaurant& restaurant : guide.restaurants) {
    const std::string name = tools::StoredPacketName(restaurant.record);
    const toolkit::ScreenModel main_screen = tools::MainScreen(&restaurant.record, count);
    draw(main_screen, name + "-main");
    for (const char* screen : data::RestaurantFileNames) {
      draw_file(main_screen, fs::path(restaurant.screens_directory) / screen,
                name + "-" + fs::path(screen).stem().string());
    }
  }
  if (!failure.empty()) {
    std::cerr << "dinoro-guide: " << failure << "\n";
    return kExitErrors;
  }
  std::cout << "Drew " << CountOf(static_cast<size_t>(pictures), "picture") << " in " << out.string() << "\n";
  return 0;
}

// The calendar date of a listing day ("YYYY-MM-DD").
std::string DateOfListingDay(int32_t listing_day) {
  // Gregorian date of a Julian Day Number (Richards' algorithm).
  int64_t j = static_cast<int64_t>(listing_day) + data::ListingDayBase;
  int64_t f = j + 1401 + (((4 * j + 274277) / 146097) * 3) / 4 - 38;
  int64_t e = 4 * f + 3;
  int64_t h = 5 * ((e % 1461) / 4) + 2;
  int64_t day = (h % 153) / 5 + 1;
  int64_t month = ((h / 153 + 2) % 12) + 1;
  int64_t year = e / 1461 - 4716 + (14 - month) / 12;
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day));
  return text;
}

// The label of a code, or the number itself with a mark when it has none.
std::string CodeText(const data::LabelTable& table, uint16_t value) {
  const char* label = data::LabelFor(table, value);
  return label ? label : "?" + std::to_string(value);
}

// The words of the set bits of a flag word.
std::string FlagText(uint16_t flags, const data::LabelTable& words) {
  std::string text;
  for (int value = 1; value <= words.Count(); ++value) {
    if (flags & (1 << (value - 1))) text += (text.empty() ? "" : ", ") + std::string(data::LabelFor(words, value));
  }
  return text.empty() ? "none" : text;
}

// A fixed-width field of the record, with bytes outside printable ASCII shown as \xNN.
std::string Printable(const char* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length && bytes[i] != '\0'; ++i) {
    auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte >= 32 && byte < 127) {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

// The phone number as "(312) 555-0142", or its bytes when they are no ten digits.
std::string PhoneText(const data::RestaurantRecord& record) {
  std::string digits(record.PhoneNumber, data::PhoneNumberSize);
  if (digits.find_first_not_of("0123456789") != std::string::npos) {
    return Printable(record.PhoneNumber, data::PhoneNumberSize);
  }
  return "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6);
}

// list MASTER.DAT
int List(const fs::path& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    std::cerr << "dinoro-guide: cannot read " << path.string() << "\n";
    return kExitErrors;
  }
  const size_t count = bytes.size() / data::RecordSize;
  const int32_t today = data::ListingDay(data::Today());
  for (size_t k = 1; k <= count; ++k) {
    data::RecordBytes raw;
    std::memcpy(raw.data(), bytes.data() + (k - 1) * data::RecordSize, raw.size());
    const data::RestaurantRecord r = data::DecodeRecord(raw);
    data::PacketBaseNameText usable;
    std::cout << k << ". " << tools::Cp437ToUtf8Text(r.Name, std::strlen(r.Name)) << "\n"
              << "   picks " << r.PickCount << ", packet " << Printable(r.PacketName, data::PacketNameSize)
              << (data::PacketBaseName(r, usable) ? "" : " (not usable)") << ", phone " << PhoneText(r)
              << ", listed until " << DateOfListingDay(r.ListingExpiry)
              << (data::ListingExpired(r.ListingExpiry, today) ? " (expired)" : "") << "\n"
              << "   food " << CodeText(data::FoodTypeLabels, r.FoodType) << ", price "
              << CodeText(data::PriceRangeLabels, r.PriceRange) << ", seating "
              << CodeText(data::SeatingSizeLabels, r.SeatingSize) << ", reservations "
              << CodeText(data::YesNoLabels, r.Reservations) << ", smoking " << CodeText(data::YesNoLabels, r.Smoking)
              << ", attire " << CodeText(data::AttireLabels, r.Attire) << "\n"
              << "   meals " << FlagText(r.MealFlags, data::MealFlagLabels) << "; services "
              << FlagText(r.ServiceFlags, data::ServiceFlagLabels) << "; payment "
              << FlagText(r.PaymentFlags, data::PaymentFlagLabels) << "\n";
  }
  std::cout << CountOf(count, "restaurant");
  if (count > static_cast<size_t>(data::TableCapacity)) {
    std::cout << " (the door loads the first " << data::TableCapacity << ")";
  }
  if (bytes.size() % data::RecordSize != 0) {
    std::cout << "; " << bytes.size() % data::RecordSize << " bytes of an incomplete record at the end are ignored";
  }
  std::cout << "\n";
  return 0;
}

}  // namespace

// Dispatches the command.
int main(int argument_count, char** argument_vector) {
  std::vector<std::string> arguments(argument_vector + 1, argument_vector + argument_count);
  if (arguments.size() == 2 && arguments[0] == "init") return Init(arguments[1]);
  if (arguments.size() == 3 && arguments[0] == "build") return Build(arguments[1], arguments[2]);
  if (arguments.size() == 2 && arguments[0] == "check") return Check(arguments[1]);
  if (arguments.size() == 2 && arguments[0] == "list") return List(arguments[1]);
  if (arguments.size() == 3 && arguments[0] == "preview") return Preview(arguments[1], arguments[2]);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    PrintUsage(std::cout);
    PrintGuideFormat(std::cout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::cout << "dinoro-guide " DINORO_VERSION "\n";
    return 0;
  }
  PrintUsage(std::cerr);
  return kExitUsage;
}
