// Screen files rendered through libansilove.
#include "tools/ansi_picture.hpp"

#include <ansilove.h>

#include "toolkit/screen/screen_model.hpp"

namespace tools {

// libansilove reads the file, draws it and writes the image.
bool RenderAnsiFile(const std::string& ansi_path, const std::string& png_path, std::string& failure) {
  struct ansilove_ctx context;
  struct ansilove_options options;
  if (ansilove_init(&context, &options) != 0) {
    failure = "libansilove cannot start";
    return false;
  }
  options.columns = toolkit::kScreenColumns;
  options.bits = 9;  // the VGA text mode's 9-pixel character cells
  const bool rendered = ansilove_loadfile(&context, ansi_path.c_str()) == 0 && ansilove_ansi(&context, &options) == 0 &&
                        ansilove_savefile(&context, png_path.c_str()) == 0;
  if (!rendered) failure = ansi_path + ": " + ansilove_error(&context);
  ansilove_clean(&context);
  return rendered;
}

}  // namespace tools
