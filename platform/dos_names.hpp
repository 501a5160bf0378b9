// How DOS compares names: without regard to the case of the letters A to Z
// (other bytes compare as they are).
#pragma once

#include <string_view>

namespace platform {

// The byte with A to Z folded to a to z.
inline char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when both names are equal once the letters A to Z are folded.
inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

}  // namespace platform
