// End-to-end harness: the real dinoro binary on a pseudo-terminal, as a BBS
// host runs a native door. The harness is the caller: it types keys, keeps
// every byte the door sends, renders them on an 80 x 25 terminal emulator
// (libvterm) and reads the door's exit code. A door directory fixture goes
// with it.
//
// Waiting is always for something to happen, with a deadline; no test
// sleeps and then looks.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/restaurant_record.hpp"
#include "tests/support/temp_directory.hpp"

namespace e2e {

constexpr int kDefaultDeadlineMs = 10000;

// The monotonic clock in milliseconds, for deadlines.
long NowMs();

// A door directory for one test: a fresh directory holding ".\temp" and
// ".\packet", into which the test writes screen files and master.dat.
class DoorFolder {
 public:
  DoorFolder();
  const std::string& path() const { return directory_.path(); }
  std::string Path(const std::string& name) const { return directory_ / name; }
  // Writes a file (below the folder; the directories on the way must exist).
  void Write(const std::string& name, const std::string& bytes) const;
  // Writes master.dat from the records, field by field.
  void WriteMaster(const std::vector<data::RestaurantRecord>& records) const;
  // Writes packet/<code>.dnr, a restaurant's packet as Info-ZIP packs it:
  // its five screens, each a line naming it unless screens gives its bytes.
  // False when zip failed.
  bool WritePacket(const std::string& code, const std::map<std::string, std::string>& screens = {}) const;
  bool Exists(const std::string& name) const;
  // The node's events in the sysop's log in the folder (dinoro.log): what
  // follows "TIMESTAMP node N ". Other nodes' lines are passed over; a line
  // not stamped so, or a last line without its end, is told as such.
  std::vector<std::string> LoggedEvents(int node = 1) const;
  void MakeDirectory(const std::string& name) const;

 private:
  test_support::TempDirectory directory_;
};

// The bytes of a drop-file fixture (tests/fixtures/dropfiles/<name>).
std::string DropFileFixture(const std::string& name);
// The Synchronet DOOR.SYS fixture (node 3, 60 minutes) as the door's
// write-back leaves it when the caller used no minutes.
std::string SynchronetDoorSysWrittenBack();

// One cell of the rendered screen: the code page 437 character and the PC
// colour attribute (bits 0-2 foreground, 3 bright, 4-6 background, 7 flashing).
struct ScreenCell {
  uint8_t character;
  uint8_t attribute;
};

class DoorProcess {
 public:
  // Starts the binary with the arguments in the directory, its standard
  // handles on a new pseudo-terminal (canonical mode and echo, as hosts leave
  // it). The node-selecting environment (TASK and the BBS names) is cleared;
  // extra_environment entries "NAME=value" are put in place. Without
  // controlling_terminal the terminal is not the door's controlling
  // terminal, so closing it sends the door no SIGHUP (a terminal handed over
  // by a program that keeps the session to itself).
  DoorProcess(const std::string& directory, const std::vector<std::string>& arguments,
              const std::vector<std::string>& extra_environment = {}, bool controlling_terminal = true);
  // The same for another program than the door (the offline viewer).
  struct Program {
    std::string path;
  };
  DoorProcess(const Program& program, const std::string& directory, const std::vector<std::string>& arguments,
              const std::vector<std::string>& extra_environment = {}, bool controlling_terminal = true);
  // Ends the door (SIGKILL) if it still runs, and reaps it.
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Types keys: the bytes arrive on the door's standard input in one write.
  void Send(const std::string& keys);
  // Hangs up as a caller does: the terminal's master side is closed.
  void CloseLine();

  // Every byte the door sent so far, exactly as sent.
  const std::string& Output() const { return output_; }
  // Bytes sent since a mark taken with Mark().
  size_t Mark() const { return output_.size(); }
  std::string OutputSince(size_t mark) const { return output_.substr(mark); }

  // Reads what the door sends until the bytes have come after the mark (or
  // the text shows anywhere on the rendered screen); false at the deadline.
  bool WaitForBytes(const std::string& bytes, size_t mark = 0, int deadline_ms = kDefaultDeadlineMs);
  bool WaitForText(const std::string& text, int deadline_ms = kDefaultDeadlineMs);
  // Types keys and reads until the awaited bytes have come after them; false
  // at the deadline.
  [[nodiscard]] bool Press(const std::string& keys, const std::string& awaited, int deadline_ms = kDefaultDeadlineMs);
  // Waits for the door to end; its exit code, or -1 at the deadline (or when
  // a signal ended it).
  int WaitForExit(int deadline_ms = kDefaultDeadlineMs);

  // The rendered screen, rows and columns from 1: a row's 80 characters in
  // code page 437, and one cell.
  std::string RowText(int row) const;
  ScreenCell At(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;

  // The terminal shows the sysop's console instead of a caller's line: the
  // bytes are UTF-8 and are rendered as they come (RowText still gives code
  // page 437).
  void RenderAsUtf8() { utf8_ = true; }
  // From now on the door's bytes reach libvterm as an xterm-class caller
  // gets them through a host that translates code page 437 for it and turns
  // every LF into CR LF: characters in UTF-8, line ends rewritten, the form
  // feed left to libvterm (a line feed there).
  void RenderBehindTranslatingHost() { behind_translating_host_ = true; }
  // The terminal answers what the door asks of it (a cursor position
  // report), as libvterm answers, through the caller's end of the line.
  void AnswerQueries();

  // True while the terminal echoes and edits lines (canonical mode), as the
  // harness handed it over; a door that took the line over has it raw.
  bool LineInCanonicalMode() const;

  pid_t pid() const { return pid_; }
  // The caller's end of the line (the terminal's master side), for handing
  // the caller's part to a peer program such as a file receiver. The harness
  // reads from it only inside its own calls.
  int CallerDescriptor() const { return master_; }

 private:
  // Reads what is there, waiting up to timeout_ms for the first bytes.
  // False when the line is closed and nothing more can come.
  bool Pump(int timeout_ms);
  void Render(const std::string& bytes);

  struct Terminal;
  std::unique_ptr<Terminal> terminal_;
  pid_t pid_ = -1;
  int master_ = -1;
  int exit_status_ = -1;
  bool exited_ = false;
  bool utf8_ = false;
  bool behind_translating_host_ = false;
  std::string output_;
};

}  // namespace e2e
