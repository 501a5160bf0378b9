// The restaurants loaded from master.dat and the session state built on
// them: the match list and the current restaurant. Restaurants are numbered
// from 1; slot 0 of each table is never used, and 0 means none.
#pragma once

#include <cstdint>
#include <string>

#include "data/restaurant_record.hpp"

namespace data {

extern RestaurantRecord RestaurantTable[TableCapacity + 1];
extern int16_t RestaurantCount;
// Restaurant numbers at positions 1 to MatchCount.
extern int16_t MatchList[TableCapacity + 1];
extern int16_t MatchCount;
// The restaurant picked last, 0 for none.
extern int16_t CurrentRestaurant;

// The data file, in the door's directory (the current directory).
inline constexpr const char* MasterFileName = "master.dat";

// Reads master.dat into RestaurantTable (at most its first 99 records; an
// incomplete last record is ignored), sets RestaurantCount and MatchCount,
// and fills MatchList with every restaurant in file order. A missing file
// is created empty; a file held too long by another node leaves the door
// with no restaurants. What is wrong with the file (missing or empty, not
// opened, short, too long) goes to the sysop's log and is returned, "" when
// nothing is; the caller sees nothing of it.
std::string LoadRestaurants();

// Counts one pick of the restaurant in master.dat: under the exclusive
// lock, reads the counter from the file, adds one (65535 + 1 gives 0),
// writes it back low byte first and takes the written value into the
// in-memory record, so that picks made meanwhile by other nodes are kept.
// When the file cannot be opened, or the record is not in it, nothing
// changes. True when the count was written.
[[nodiscard]] bool RecordPick(int16_t restaurant);

}  // namespace data
