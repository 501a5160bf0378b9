// A screen file rendered to PNG by libansilove as a caller's 80-column PC
// terminal shows it. Only the picture program (dinoro-picture) links it, so
// that the guide tool and the door need none of its graphics libraries.
#pragma once

#include <string>

namespace tools {

// Renders the ANSI file to a PNG image (80 columns, the VGA font); false
// with the failure named when libansilove cannot.
bool RenderAnsiFile(const std::string& ansi_path, const std::string& png_path, std::string& failure);

}  // namespace tools
