// tessela-check: checks an operator file before a run uses it.
//
// Threads: check_main reads files and writes to the streams it is given;
// call it from one thread.
#ifndef TESSELA_APP_CHECK_H_
#define TESSELA_APP_CHECK_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "app/program_table.h"
#include "base/status.h"

namespace tessela {

struct CheckCommand {
  std::string folder;       // -C: the working folder; empty for the current one
  std::string file;         // the operator file, from the working folder
  bool corpus = false;      // --corpus
  bool menu_names = false;  // --menu-names: the menu's operators, NUL after each
  bool help = false;
  bool version = false;
};

// Parses the arguments that follow the program name: options, and at most
// one FILE (after "--", every argument is one). Fails, with the message,
// for an unknown or repeated option, a missing value, a second FILE or an
// empty name.
Status parse_check_command(const std::vector<std::string>& args, CheckCommand& command);

// What the program says of itself: its options, and its --help.
ProgramTable check_table();

// The whole program: parses args, prints the usage for --help, refuses a
// bad command line (status 2, with the synopsis), enters the working
// folder (status 2 when it cannot), with --corpus reads the corpus (status
// 2, with the error on err, when its folder cannot be listed or holds no
// cluster), checks the file and prints each problem on out ("FILE:LINE:
// warning: ..."), then one line per operator. Exit status: 0 when no
// problem is an error, 1 otherwise, 2 for a bad command line.
int check_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tessela

#endif  // TESSELA_APP_CHECK_H_
