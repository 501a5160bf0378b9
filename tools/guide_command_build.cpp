// dinoro-guide build GUIDE DOORDIR: the door directory from the guide (the
// packets, the title and help screens, dnrview.zip, master.dat under the
// doors' lock).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/restaurant_screens.hpp"
#include "platform/clock.hpp"
#include "platform/dos_names.hpp"
#include "platform/durable_file.hpp"
#include "platform/exclusive_open.hpp"
#include "tools/guide_command.hpp"
#include "tools/guide_file.hpp"
#include "tools/zip_writer.hpp"

namespace guide_command {

namespace fs = std::filesystem;

namespace {

// How long the build waits for a door that holds master.dat.
constexpr int kLockWaitMilliseconds = 20000;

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
  const std::optional<std::string> bytes = tools::BuildZip(members, platform::Now());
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

// Opens master.dat exclusively, waiting while a running door holds it.
platform::ExclusiveOpen LockMasterFile(const fs::path& path) {
  // Nothing to serve meanwhile: the wait blocks until the lock comes.
  const platform::RetryPlan plan{kLockWaitMilliseconds, kLockWaitMilliseconds, nullptr};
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

}  // namespace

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

}  // namespace guide_command
