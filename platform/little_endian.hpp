// The one little-endian codec: 16- and 32-bit numbers read from and written
// into byte layouts low byte first, as the DOS-era files and archives hold them.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The 16-bit number at bytes, low byte first.
inline uint16_t Get16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// The 32-bit number at bytes, low byte first.
inline uint32_t Get32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Stores the low 16 bits of value at bytes, low byte first.
inline void Put16(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Stores value at bytes, low byte first.
inline void Put32(uint8_t* bytes, uint32_t value) {
  Put16(bytes, value & 0xFFFF);
  Put16(bytes + 2, value >> 16);
}

// Appends the low 16 bits of value, low byte first.
inline void Append16(std::string& out, uint32_t value) {
  uint8_t bytes[2];
  Put16(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Appends value, low byte first.
inline void Append32(std::string& out, uint32_t value) {
  uint8_t bytes[4];
  Put32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace platform
