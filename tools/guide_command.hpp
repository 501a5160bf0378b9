// The sub-commands of dinoro-guide, one file each (guide_command_NAME.cpp),
// and what they share: the exit codes, counts in words, whole files read and
// written, the report of a guide's problems and the places of the files the
// package installs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace guide_command {

constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;

// "1 restaurant", "13 restaurants".
std::string CountOf(size_t count, const char* thing);
// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
// Writes a file through a temporary of the tool's own and a rename, flushed
// to the disk, so that a door never finds it half written and two builds at
// once never write into one temporary (ReplaceFileDurably); the temporaries
// a killed build left for the file are removed first.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);
// Prints every problem and says how many there were, with what follows;
// kExitErrors.
int ReportProblems(const std::string& guide_path, const std::vector<std::string>& problems, const char* outcome);
// A file the package installs: under the tool's installed prefix (the
// running program is PREFIX/bin/dinoro-guide) when it is there, else the
// one of the build the tool was made in; when neither is, the installed
// place, which the tool's message then names.
std::filesystem::path InstalledOrBuilt(const std::filesystem::path& under_prefix, const std::filesystem::path& built);
// The sample guide that init lays out (installed in share/dinoro/sample).
std::filesystem::path SampleGuideDirectory();

// The commands; each returns the tool's exit code.
int Init(const std::filesystem::path& directory);
int Check(const std::string& guide_path);
int Build(const std::string& guide_path, const std::filesystem::path& door);
int List(const std::filesystem::path& path);
int Preview(const std::string& guide_path, const std::filesystem::path& out);

}  // namespace guide_command
