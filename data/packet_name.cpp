// Validation of packet names read from master.dat. Pure code.
#include "data/packet_name.hpp"

#include <cstring>

namespace data {

// Letters, digits and the punctuation DOS accepts in file names.
bool IsDosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Takes the packet name up to its terminator or 8 characters, whichever
// comes first, and accepts it only when every character is a name character.
bool PacketBaseName(const RestaurantRecord& record, PacketBaseNameText& out) {
  out[0] = '\0';
  int length = 0;
  while (length < PacketNameSize && record.PacketName[length] != '\0') {
    if (!IsDosNameCharacter(record.PacketName[length])) return false;
    ++length;
  }
  if (length == 0) return false;
  std::memcpy(out, record.PacketName, static_cast<size_t>(length));
  out[length] = '\0';
  return true;
}

}  // namespace data
