// dinoro-guide preview GUIDE OUTDIR: every screen of the guide drawn to a PNG
// picture through the picture renderer, its ANSI bytes beside.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "data/restaurant_screens.hpp"
#include "platform/spawn.hpp"
#include "tools/guide_command.hpp"
#include "tools/guide_file.hpp"
#include "tools/screen_pictures.hpp"

namespace guide_command {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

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

}  // namespace guide_command
