// The packet name of a restaurant as a plain DOS base name. The name comes
// from master.dat and reaches command lines and paths, so only names made
// of DOS file-name characters are handed out. Pure code.
#pragma once

#include "data/restaurant_record.hpp"

namespace data {

// Room for a base name of up to 8 characters and its terminator.
using PacketBaseNameText = char[PacketNameSize + 1];

// True when c may appear in a DOS base name: a letter, a digit or one of
// ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool IsDosNameCharacter(char c);

// Copies the record's packet name (up to 8 characters, ending at a zero
// byte) into out. False, with out empty, when the name is empty or holds
// anything but DOS name characters (a dot, a slash, a blank, a control
// character or a byte of 128 or more).
bool PacketBaseName(const RestaurantRecord& record, PacketBaseNameText& out);

}  // namespace data
