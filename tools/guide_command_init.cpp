// dinoro-guide init DIR: a new guide laid out from the sample guide.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/guide_command.hpp"

namespace guide_command {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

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

}  // namespace guide_command
