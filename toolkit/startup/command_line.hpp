// The command-line parser's helpers that other start-up code shares: where
// the parser prints, the option names and the help text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// Where the help text and the missing-parameter message go: standard output
// unless a test points them elsewhere (null puts standard output back).
void SetCommandLineOutput(FILE* output);

// A -D path too long for DoorControl's field, as given (for the log); empty
// when -D fit or was not given.
const std::string& RefusedDropPath();

// Forgets the output a test set and the refused path (a new session).
void ResetCommandLine();

// Every option name the parser takes, in upper case without its "-".
std::vector<std::string_view> AcceptedOptionNames();

// What --help prints: the usage line with the name the door was started
// by, the toolkit's options, settings and exit codes, then the door's own
// DoorControl.HelpText.
std::string FullHelpText();

}  // namespace toolkit
