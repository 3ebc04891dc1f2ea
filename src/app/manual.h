// A program's manual page (section 1) and its bash completion, both made
// at build time from the program's table (program_table.h), the one its
// parser and its --help are made from, so that neither can drift from what
// the program does and says of itself. A paragraph's lines are joined into
// one; the paragraphs are the table's.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_APP_MANUAL_H_
#define TESSELA_APP_MANUAL_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/program_table.h"

namespace tessela {

// What the page says beside the table.
struct ManualDetails {
  std::string summary;                // for NAME: "the console summarizer"
  std::string version;                // what --version prints, without the line end
  std::vector<std::string> see_also;  // the other programs
  std::string docs;                   // where README.md is installed, under the prefix
};

// The page in man(7) format. The same table and details give the same
// bytes.
std::string manual_page(const ProgramTable& table, const ManualDetails& details);

// A bash script that completes the program's options and their values:
// an option's fixed values, else as its Completion says (folders for DIR
// and SRC, files for FILE, the operators of the working folder's
// operatorsv.xml, of -C DIR when given, as tessela-check lists them; the
// stop word lists or the models installed with the programs besides
// files), and files for an operand.
std::string bash_completion(const ProgramTable& table);

}  // namespace tessela

#endif  // TESSELA_APP_MANUAL_H_
