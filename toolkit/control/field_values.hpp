// The rules for the values that come from outside (the command line and
// every kind of drop file) into DoorControl's fields: decimal numbers,
// minutes, COM port numbers and text cut to a field's capacity. One rule
// each, so that the command line and every drop-file kind read a value
// alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

// Reads a decimal number: leading blanks and tabs skipped, an optional sign,
// then digits up to the first other character. No digits give 0. Very long
// digit runs saturate instead of overflowing; callers cut the value to the
// width of their setting with a plain conversion (so -5 becomes 65531 in an
// unsigned 16-bit setting).
int64_t ParseDecimal(const char* text);

// Reads a number of minutes by the decimal rule, held within the signed
// 16-bit range: a host's 65535 for "no limit" must not become -1, which
// would end the session at once.
int16_t ParseMinutes(const char* text);

// The serial port of a COM number (COM1 is port 0), the one rule for the
// command line and every drop file: below 1 is none (-1); a number past
// what the 16-bit setting holds is held at the largest port, never wrapped
// (65538 would otherwise become port 1, and be written back as COM2).
inline constexpr int16_t kLargestSerialPort = INT16_MAX - 1;
int16_t SerialPortOfComNumber(int64_t com_number);
// True when the COM number is past the setting's range (and held).
bool ComNumberHeld(int64_t com_number);

// Copies at most capacity characters of text into destination (which holds
// capacity + 1 bytes) and terminates it.
void CopyCut(char* destination, size_t capacity, const char* text);

}  // namespace toolkit
