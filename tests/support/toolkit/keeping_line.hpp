// Test support: a caller's line that keeps every byte sent, never brings a
// key and never loses the carrier. Header only, so the fuzz drivers use it
// without the test support library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/line/line.hpp"

namespace test_support {

// Appends every byte written to *sent; reads find nothing.
class KeepingLine final : public toolkit::Line {
 public:
  explicit KeepingLine(std::string* sent) : sent_(sent) {}
  bool Write(const uint8_t* bytes, size_t length) override {
    sent_->append(reinterpret_cast<const char*>(bytes), length);
    return true;
  }
  int Read(uint8_t*, size_t, int) override { return 0; }

 private:
  std::string* sent_;
};

}  // namespace test_support
