// The files of the door directory that the door's user must be able to
// use: master.dat read and written (the pick counts), temp/ written (the
// work directories), the sysop's log written. What the door cannot use is
// told to the sysop at start, with the user, the owner and the mode.
#pragma once

#include <string>

#include "platform/file_access.hpp"

namespace door {

using AccessLookup = platform::FileAccess (*)(const std::string& path);

// One sentence for each file of the door directory (an absolute path) that
// the user cannot use as the door needs, and the rule after them; empty
// when every file is usable. log_place is the log's path, empty for none.
std::string DoorFilesProblems(const std::string& directory, const std::string& log_place, const std::string& user,
                              AccessLookup access);

// The same for the current directory, the log's place and the running user.
std::string CurrentDoorFilesProblems();

}  // namespace door
