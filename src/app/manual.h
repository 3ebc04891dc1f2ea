// A program's manual page (section 1) and its bash completion, both made
// from its --help text at build time, so that neither can drift from what
// the program says of itself.
//
// The text is read as every program of the toolkit writes it: "usage: NAME
// ..." on the first line, and "       NAME ..." for each other form of the
// command; paragraphs of description; the options, one a
// line ("  -o, --output FILE  what it does"), the later lines of one option
// indented further; "Examples:" and, for each, the command indented by two
// (a command ending in " \" goes on on the next line) and what it does
// indented by six; then paragraphs, of which the one that starts with
// "Exit status:" becomes the page's EXIT STATUS.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_APP_MANUAL_H_
#define TESSELA_APP_MANUAL_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace tessela {

struct HelpOption {
  std::vector<std::string> names;  // {"-o", "--output"}
  std::string value;               // "FILE"; empty for an option without a value
  std::string help;                // its lines joined by spaces
};

struct HelpExample {
  std::string command;  // as a shell reads it (a " \" and its line end kept)
  std::string what;     // what it does, its lines joined by spaces
};

struct HelpText {
  std::string program;  // "tessela-batch"
  // The usage line after the program's name, and each other form of the
  // command (a later line that starts with the name, indented under it).
  std::vector<std::string> synopses;
  std::vector<std::string> description;  // paragraphs, each one line
  std::vector<HelpOption> options;
  std::vector<HelpExample> examples;
  std::string exit_status;         // without "Exit status: "
  std::vector<std::string> notes;  // the other paragraphs after the options
};

// Reads a --help text. Fails, naming the line, when the first line is no
// usage line or a line in the options is no option.
Status parse_help(std::string_view text, HelpText& help);

// What the page says beside the help text.
struct ManualDetails {
  std::string summary;                // for NAME: "the console summarizer"
  std::string version;                // what --version prints, without the line end
  std::vector<std::string> see_also;  // the other programs
  std::string docs;                   // where README.md is installed, under the prefix
};

// The page in man(7) format. The same text and details give the same bytes.
std::string manual_page(const HelpText& help, const ManualDetails& details);

// A bash script that completes the program's options and their values:
// folders for DIR, files for FILE, the words a synopsis lists for a value
// ("--format table|csv|json"), the operators of the working folder's
// operatorsv.xml (of -C DIR when given, as tessela-check lists them) for
// --operator, and for --stopwords the lists installed with the programs
// besides files.
std::string bash_completion(const HelpText& help);

}  // namespace tessela

#endif  // TESSELA_APP_MANUAL_H_
