// The five screen files a restaurant's packet holds: what the door's viewer
// shows and what the sysop's guide tool checks and packs.
#pragma once

namespace data {

// The five screen files of a packet, by main-menu key 1 to 5 (index 0 is key 1).
inline constexpr const char* RestaurantFileNames[5] = {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"};

}  // namespace data
