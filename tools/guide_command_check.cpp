// dinoro-guide check GUIDE: every problem of the guide named, and warnings
// about art that a caller's terminal shows wrongly.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "data/restaurant_screens.hpp"
#include "tools/art_check.hpp"
#include "tools/guide_command.hpp"
#include "tools/guide_file.hpp"
#include "tools/screen_pictures.hpp"

namespace guide_command {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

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

}  // namespace guide_command
