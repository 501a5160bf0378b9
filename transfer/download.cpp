// The downloads: the temp.dat summary, the pack command run inside the work
// directory, and the driver call with its result text. Touches the node's
// work directory (temp.dat and the archive) and dnrview.zip, which is only
// sent.
#include "transfer/download.hpp"

#include <cstdio>
#include <string>

#include "data/packet_name.hpp"
#include "data/packet_summary.hpp"
#include "data/restaurant_screens.hpp"
#include "data/restaurant_table.hpp"
#include "data/shared_file.hpp"
#include "door_core/enter_prompt.hpp"
#include "door_core/main_screen.hpp"
#include "door_core/work_directory.hpp"
#include "platform/directory_search.hpp"
#include "platform/fault_injection.hpp"
#include "platform/paths.hpp"
#include "toolkit/door_toolkit.hpp"
#include "transfer/protocol.hpp"

namespace transfer {
namespace {

constexpr const char* kViewerArchive = "dnrview.zip";
constexpr const char* kSummaryName = "temp.dat";

// Clears the screen and shows whether the transfer went through. After a
// transfer the driver ended because nothing moved, the caller's receiver
// may still wait: the caller learns how to leave it.
void ShowTransferResult(TransferResult result) {
  DoorClearScreen();
  DoorPrintf(result == TransferResult::kSent ? "File transfer successful.\n\r" : "File transfer not completed.\n\r");
  if (result == TransferResult::kNothingMoved) {
    DoorPrintf("Nothing moved for too long, so the transfer was ended.\n\r");
    DoorPrintf("If your program is still receiving, press [Ctrl]-[X] several times to leave it.\n\r");
  }
}

// Asks for a protocol and sends the file.
TransferResult ChooseAndSend(const char* file_name) {
  BeginDownload(file_name);
  DoorClearScreen();
  const int16_t protocol = ChooseProtocol();
  return SendThroughDriver(file_name, protocol);
}

// "pkzip NAME.dnr" and the files a packet download holds: the five
// screens and temp.dat, named one by one, so that nothing else a packet
// brought into the work directory (another archive above all) goes out.
void BuildPackCommand(const char* base_name, char (&command)[80]) {
  int length = std::snprintf(command, sizeof command, "pkzip %s.dnr", base_name);
  for (const char* file : data::RestaurantFileNames) {
    length += std::snprintf(command + length, sizeof command - static_cast<size_t>(length), " %s", file);
  }
  std::snprintf(command + length, sizeof command - static_cast<size_t>(length), " %s", kSummaryName);
}

// True when the work directory (the current directory) holds a screen of
// the packet: without one the packet is missing or was refused, and there
// is nothing of the restaurant's own to send.
bool HoldsAScreen() {
  for (const char* file : data::RestaurantFileNames) {
    if (!platform::FindPlainFiles(file).empty()) return true;
  }
  return false;
}

// Packs the work directory (the current directory) into NAME.dnr and sends
// that archive. Nothing is sent when there is no screen to pack or the
// packer failed: an archive found under that name is an earlier one, or one
// the packet planted.
TransferResult PackAndSend(const char* base_name) {
  if (!HoldsAScreen()) {
    DoorLog("problem: no screen of packet %s in the work directory; nothing sent", base_name);
    return TransferResult::kNotCompleted;
  }
  char command[80];
  BuildPackCommand(base_name, command);
  const int exit_code = DoorSpawn(command);
  if (exit_code != 0) {
    DoorLog("problem: packing %s.dnr failed (exit code %d); nothing sent", base_name, exit_code);
    return TransferResult::kNotCompleted;
  }
  char archive[data::PacketNameSize + 5];
  std::snprintf(archive, sizeof archive, "%s.dnr", base_name);
  return ChooseAndSend(archive);
}

}  // namespace

// The viewer archive, sent from the door's directory.
void DownloadViewer() {
  ShowTransferResult(ChooseAndSend(kViewerArchive));
  door::WaitForEnter();
  door::DrawMainScreen();
}

// temp.dat, block-written through the shared open.
bool WriteTempDat() {
  const data::PacketSummary summary = data::BuildPacketSummary(data::RestaurantTable[data::CurrentRestaurant]);
  char path[32];
  std::snprintf(path, sizeof path, "%s\\%s", door::WorkDirectory, kSummaryName);
  // A temp.dat that the packet brought as a link is never written through.
  data::SharedFile file = data::OpenSharedFile(path, "wb+", platform::Links::kRefuse);
  if (file.stream == nullptr) return false;
  const bool written = !platform::FaultStrikes(platform::FaultKind::kTempWrite) &&
                       std::fwrite(summary.data(), 1, summary.size(), file.stream) == summary.size() &&
                       std::fflush(file.stream) == 0;
  data::CloseSharedFile(file);
  // A part-written summary goes; one that cannot be deleted is overwritten
  // by the next download's.
  if (!written) (void)platform::DeleteFile(path);
  return written;
}

// Summary, packing inside the work directory, sending, and back.
void DownloadPacket() {
  if (data::CurrentRestaurant == 0) return;
  data::PacketBaseNameText base_name;
  // A packet name that is not a plain DOS name never reaches a command line
  // or a file name; nothing is packed or sent for it.
  const bool plain_name = data::PacketBaseName(data::RestaurantTable[data::CurrentRestaurant], base_name);
  // Nothing is written into or packed from a work directory that is a link:
  // it would send the caller the files of wherever it leads.
  const bool packable = plain_name && door::WorkDirectoryUsable();
  // A summary that cannot be written is left out; the screens are still sent.
  if (packable) (void)WriteTempDat();
  // Packing is done only inside the work directory: from anywhere else
  // "*.*" would take the door's own files.
  const bool in_work_directory =
      packable && platform::ChangeDirectory(door::WorkDirectory, platform::Links::kRefuse) == platform::Result::kOk;
  ShowTransferResult(in_work_directory ? PackAndSend(base_name) : TransferResult::kNotCompleted);
  door::WaitForEnter();
  // The way back is the door's directory by its full path, not "..\..":
  // where .\temp is a link to another disk, two levels up from the work
  // directory is not the door's directory.
  if (in_work_directory) door::ReturnToDoorDirectory();
  door::DrawMainScreen();
}

}  // namespace transfer
