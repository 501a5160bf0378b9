// dinoro-guide: the sysop's tool that builds a door directory (master.dat,
// the packets, the screens, the offline viewer archive) from a readable
// guide file, lays a new guide out from the sample, checks a guide, draws
// its screens and lists an existing master.dat. Writes only inside the
// directory it is given (the door directory, the new guide's, the pictures').
#include <iostream>
#include <string>
#include <vector>

#include "tools/guide_command.hpp"

namespace {

// Takes the stream because main prints the same text in two cases: to standard output when help is
// asked for, and to standard error when the command line matches no command.
void PrintUsage(std::ostream& out) {
  out << "usage: dinoro-guide init DIR                    lay a new guide out in DIR from the sample guide\n"
         "       dinoro-guide check GUIDE.json           check the guide and name every problem\n"
         "       dinoro-guide build GUIDE.json DOORDIR   build the door directory from the guide\n"
         "       dinoro-guide list MASTER.DAT            show each restaurant of a data file\n"
         "       dinoro-guide preview GUIDE.json OUTDIR  draw every screen to PNG pictures in OUTDIR\n"
         "       dinoro-guide --help | --version\n"
         "A sysop's first day: init, edit DIR/guide.json and the screens, check, build.\n"
         "check also warns about art a caller's terminal shows wrongly: wider than 80 columns, reaching\n"
         "rows 24 and 25, writing the last column of row 23 (the screen scrolls), and, for the help and\n"
         "the packet's screens, which the door sends over its main screen, art that does not clear the\n"
         "screen (the main screen shows through) or does not home the cursor first.\n"
         "preview writes OUTDIR/NAME-main.png (the main screen with the restaurant's panel, as the door\n"
         "draws it), OUTDIR/NAME-restad.png, -menu1, -menu2, -map, -host (the packet's screens over it,\n"
         "as the door shows them), title.png (on the cleared screen) and help.png (over the main screen),\n"
         "rendered by libansilove as an 80-column PC terminal shows them, each with its ANSI bytes beside\n"
         "(NAME-main.ans, ...), through dinoro-picture, of the dinoro-preview package.\n";
}

// The guide's format, for --help.
void PrintGuideFormat(std::ostream& out) {
  // The leading newline sets this text off from the usage that main prints just before it. The
  // words, limits and defaults are typed in by hand, not drawn from the label tables, so a change
  // to those tables or to the guide's format has to be repeated here.
  out << "\nThe guide is JSON: {\"title\": \"dnr.ans\", \"help\": \"help.ans\", \"restaurants\": [ ... ]}\n"
         "(paths from the guide's folder; those are the defaults). An optional \"viewer\" names a folder\n"
         "(by default dnrview, when it exists) whose files replace the packed viewer's of the same name\n"
         "(dnrview, dnrview.html, README.TXT). Each restaurant:\n"
         "  name          up to 49 characters\n"
         "  info          optional, up to 50 characters, carried into downloaded packets\n"
         "  expires       last listed day, \"YYYY-MM-DD\"\n"
         "  food          Italian Greek Spanish American Seafood Chinese Deli Bakery Bar (or 1-9)\n"
         "  price         \"$1 - $3\" \"$3 - $5\" \"$6 - $10\" \"$11 - $20\" \"$20 - $50\" \"$50+\" (or 1-6)\n"
         "  seating       \"1 - 25\" \"26 - 50\" \"51 - 100\" \"100 - 200\" \"200+\" (or 1-5)\n"
         "  reservations  Yes or No;  smoking  Yes or No;  attire  Formal or Casual\n"
         "  meals         list of Breakfast, Lunch, Dinner\n"
         "  services      list of \"Dine In\", \"Carry Out\", Delivery\n"
         "  payment       list of Visa, MC, \"American Express\"\n"
         "  phone         ten digits, \"3125550142\"\n"
         "  packet        DOS base name of up to 8 characters; the packet is packet/NAME.dnr\n"
         "  screens       optional folder of restad.ans menu1.ans menu2.ans map.ans host.ans\n"
         "                (default screens/NAME)\n"
         "build keeps the pick counts of restaurants already in DOORDIR/master.dat (by packet name).\n";
}

}  // namespace

// Dispatches the command.
int main(int argument_count, char** argument_vector) {
  // Drops the program's own name, so arguments[0] is the command and size() counts it: "build
  // guide.json door" gives size 3.
  std::vector<std::string> arguments(argument_vector + 1, argument_vector + argument_count);
  // The size is tested first, so arguments[0] is never read from an empty list. A known command
  // with the wrong number of operands matches none of these lines and falls through to the usage
  // text at the end.
  if (arguments.size() == 2 && arguments[0] == "init") return guide_command::Init(arguments[1]);
  // The order matters: both operands are strings and the second converts to a path by itself, so
  // swapping them would still compile.
  if (arguments.size() == 3 && arguments[0] == "build") return guide_command::Build(arguments[1], arguments[2]);
  // The exit code tells only whether the guide has problems. Warnings about the art are printed
  // and counted, but the command still returns 0.
  if (arguments.size() == 2 && arguments[0] == "check") return guide_command::Check(arguments[1]);
  if (arguments.size() == 2 && arguments[0] == "list") return guide_command::List(arguments[1]);
  // Creates OUTDIR when it is missing. Without the separate picture program, the command stops at
  // the first screen, after writing its .ans file, and returns 1.
  if (arguments.size() == 3 && arguments[0] == "preview") return guide_command::Preview(arguments[1], arguments[2]);
  // Help that was asked for is a success: it goes to standard output with exit code 0, and only
  // here does the guide's format follow the usage.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    PrintUsage(std::cout);
    PrintGuideFormat(std::cout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    // DINORO_VERSION has to be a macro that expands to a string literal, since it is joined to its
    // neighbours at compile time.
    std::cout << "dinoro-guide " DINORO_VERSION "\n";
    return 0;
  }
  // Reached with no arguments, an unknown command or a wrong operand count, such as "check"
  // without a guide. Standard error keeps the text out of output that a script captures.
  PrintUsage(std::cerr);
  // This is 2, where a command that ran and failed gives 1, so a script can tell a mistyped call
  // from a faulty guide.
  return guide_command::kExitUsage;
}
