// The two downloads of the main menu: the offline packet viewer, and the
// current restaurant's packet repacked with its summary record temp.dat.
#pragma once

namespace transfer {

// Sends dnrview.zip from the door's directory, shows the result and redraws
// the main screen (without the restaurant panel).
void DownloadViewer();

// Writes temp.dat into the work directory, packs the directory into
// NAME.dnr there and sends it, shows the result and redraws the main screen
// (without the panel). Does nothing while no restaurant is current.
void DownloadPacket();

// Writes the current restaurant's summary to WORKDIR\temp.dat through the
// shared open; false when it could not be opened or written, and then no
// temp.dat is left to be packed (an empty or cut summary never goes out).
[[nodiscard]] bool WriteTempDat();

}  // namespace transfer
