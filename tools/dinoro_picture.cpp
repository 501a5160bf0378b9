// dinoro-picture: draws one screen file to a PNG picture, for the guide
// tool's preview. A program of its own, in the dinoro-preview package, so
// that the door's package needs none of the graphics libraries it uses.
#include <iostream>
#include <string>

#include "tools/ansi_picture.hpp"

int main(int argument_count, char** argument_vector) {
  if (argument_count != 3) {
    std::cerr << "usage: dinoro-picture SCREEN.ans PICTURE.png (run by dinoro-guide preview)\n";
    return 2;
  }
  std::string failure;
  if (!tools::RenderAnsiFile(argument_vector[1], argument_vector[2], failure)) {
    std::cerr << "dinoro-picture: " << failure << "\n";
    return 1;
  }
  return 0;
}
