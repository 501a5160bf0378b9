// How DOS compares and folds names: without regard to the case of the
// letters A to Z (other bytes compare and fold as they are). The one place
// where case is folded.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The byte with A to Z folded to a to z.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The byte with a to z raised to A to Z.
inline char RaiseCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with a to z raised to A to Z.
inline std::string UpperCase(std::string_view text) {
  std::string raised(text);
  for (char& c : raised) c = RaiseCase(c);
  return raised;
}

// The text with A to Z folded to a to z.
inline std::string LowerCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldCase(c);
  return folded;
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
