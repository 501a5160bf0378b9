// What the guide tool's commands share: counts in words, whole files read
// and written, the report of a guide's problems and the installed files.
#include "tools/guide_command.hpp"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/durable_file.hpp"

namespace guide_command {

namespace fs = std::filesystem;

std::string CountOf(size_t count, const char* thing) {
  // Only 1 is singular, so zero reads "0 problems". The plural just adds an s, so the thing must
  // be a word that allows it.
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

bool ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  // An empty file sets the fail bit of content, not of in, so it still counts as read and leaves
  // bytes empty.
  content << in.rdbuf();
  bytes = content.str();
  return static_cast<bool>(in) || in.eof();
}

bool WriteWholeFile(const fs::path& path, const std::string& bytes) {
  platform::RemoveStaleReplaceTemporaries(path.string());
  return platform::ReplaceFileDurably(path.string(), bytes);
}

int ReportProblems(const std::string& guide_path, const std::vector<std::string>& problems, const char* outcome) {
  for (const std::string& problem : problems) std::cerr << guide_path << ": " << problem << "\n";
  // The outcome follows the count directly, so it brings its own punctuation, as in "; nothing was
  // built", or is empty.
  std::cerr << guide_path << ": " << CountOf(problems.size(), "problem") << outcome << "\n";
  return kExitErrors;
}

fs::path InstalledOrBuilt(const fs::path& under_prefix, const fs::path& built) {
  std::error_code error;
  const fs::path tool = fs::read_symlink("/proc/self/exe", error);
  // Two steps up from the program give the prefix: /usr/bin/dinoro-guide leads to /usr, and so to
  // /usr/share/dinoro/sample. An unreadable link leaves the path empty, which selects the built
  // place below.
  fs::path installed = error ? fs::path() : tool.parent_path().parent_path() / under_prefix;
  if (!installed.empty() && fs::exists(installed, error)) return installed;
  return fs::exists(built, error) || installed.empty() ? built : installed;
}

fs::path SampleGuideDirectory() { return InstalledOrBuilt("share/dinoro/sample", DINORO_SAMPLE_DIRECTORY); }

}  // namespace guide_command
