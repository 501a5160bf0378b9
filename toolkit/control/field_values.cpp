// The value rules of DoorControl's fields.
#include "toolkit/control/field_values.hpp"

#include <algorithm>

namespace toolkit {

int64_t ParseDecimal(const char* text) {
  // The largest value that can take one more digit, even a 9, without overflowing.
  constexpr int64_t kSaturation = (INT64_MAX - 9) / 10;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Past the limit, digits are skipped and the value stays as it is, so the negation below
    // cannot overflow either.
    if (value <= kSaturation) value = value * 10 + (*text - '0');
  }
  return negative ? -value : value;
}

// COM32767 is port 32766, the largest; COM32768 is the first number held.
bool ComNumberHeld(int64_t com_number) { return com_number > kLargestSerialPort + 1; }

int16_t SerialPortOfComNumber(int64_t com_number) {
  if (com_number < 1) return -1;
  if (ComNumberHeld(com_number)) return kLargestSerialPort;
  return static_cast<int16_t>(com_number - 1);
}

int16_t ParseMinutes(const char* text) {
  return static_cast<int16_t>(std::clamp<int64_t>(ParseDecimal(text), INT16_MIN, INT16_MAX));
}

void CopyCut(char* destination, size_t capacity, const char* text) {
  size_t length = 0;
  // The capacity is tested first, so text is not read beyond it, and the terminator lands at
  // destination[capacity] at the latest.
  for (; length < capacity && text[length] != '\0'; ++length) destination[length] = text[length];
  destination[length] = '\0';
}

}  // namespace toolkit
