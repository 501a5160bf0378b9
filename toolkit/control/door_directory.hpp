// The door directory a host may name (-DOORDIR or DINORO_DIRECTORY): the
// door enters it at start, so a host can start the door from the node
// directory. The directory the door was started in is kept: relative drop
// file paths (-D, and no -D at all) are read against it.
#pragma once

#include <string>

namespace toolkit {

// Takes the -DOORDIR value (it wins over DINORO_DIRECTORY).
void SetDoorDirectory(const char* path);

// Enters the door directory named by -DOORDIR, else DINORO_DIRECTORY; none
// named leaves the current directory. False, with the reason in failure,
// when the directory cannot be entered.
[[nodiscard]] bool EnterDoorDirectory(std::string* failure);

// The path as read from the directory the door was started in: a relative
// path (empty for that directory itself) joined to it, an absolute one as
// given; unchanged when the door entered no door directory.
std::string FromStartDirectory(const std::string& path);

// Forgets the -DOORDIR value and the start directory (a new session, in
// tests); the current directory stays where it is.
void ResetDoorDirectory();

}  // namespace toolkit
