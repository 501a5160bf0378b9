// How DOS compares names: without regard to the case of the letters A to Z
// (other bytes compare as they are).
#pragma once

namespace platform {

// The byte with A to Z folded to a to z.
inline char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace platform
