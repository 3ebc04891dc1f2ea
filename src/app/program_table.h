// What a program says of itself, declared once: its forms of command, its
// description, its options, its examples and its exit status. The parser
// (cli.h), the --help text (help_text), the manual page and the bash
// completion (manual.h) are all made from it, so none can drift from
// another. Texts keep the line breaks --help prints them with.
//
// Ownership: plain values; a table holds its own strings. The functions
// below return new strings, or pointers into the table they were given,
// valid as long as it is.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_APP_PROGRAM_TABLE_H_
#define TESSELA_APP_PROGRAM_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace tessela {

// What the completion offers for an option's value besides its fixed
// values: by its value name (folders for DIR and SRC, files for FILE,
// nothing for the rest), or names it looks up.
enum class Completion {
  kByValueName,
  kOperators,      // those of the working folder's operator file
  kStopwordLists,  // the lists installed with the programs, and files
  kModels,         // the models installed with tessela-annotate, and files
};

struct OptionDefinition {
  std::string name;        // "--first", or a short one such as "-C"
  std::string value_name;  // "N"; empty for an option without a value
  std::string help;        // what --help says of it
  bool repeatable = false;
  std::string alias;                // another name for it ("-h" for "--help")
  std::vector<std::string> values;  // the only values it takes, when they are fixed
  Completion completion = Completion::kByValueName;
};

inline OptionDefinition option(std::string name, std::string value_name, std::string help,
                               bool repeatable = false) {
  OptionDefinition s;
  s.name = std::move(name);
  s.value_name = std::move(value_name);
  s.help = std::move(help);
  s.repeatable = repeatable;
  return s;
}

// The same, taking only the values listed.
inline OptionDefinition choice(std::string name, std::string value_name,
                               std::vector<std::string> values, std::string help,
                               bool repeatable = false) {
  OptionDefinition s = option(std::move(name), std::move(value_name), std::move(help), repeatable);
  s.values = std::move(values);
  return s;
}

// o, its value completed as completion says.
inline OptionDefinition completed(Completion completion, OptionDefinition o) {
  o.completion = completion;
  return o;
}

struct ProgramExample {
  std::string command;  // as a shell reads it (a " \" and its line end kept)
  std::string what;     // what it does
};

// Written with designated initializers; the members that have an
// initializer here may be left out.
struct ProgramTable {
  std::string name;  // "tessela-batch"
  // Each form of the command after the name; "{--first}" stands for the
  // option with its value ("--first N", "--format table|csv").
  std::vector<std::string> forms;
  std::string operand = {};              // "FILE": what an argument that is no option is
  std::vector<std::string> description;  // paragraphs
  std::vector<OptionDefinition> options;
  std::vector<ProgramExample> examples;
  std::vector<std::string> notes = {};  // paragraphs after the examples
  std::string exit_status;              // what "Exit status: " is followed by
};

// -h, --help and --version, which every program takes with no definition
// of its own, as --help lists them after the others.
std::vector<OptionDefinition> standard_options();

// The option of that name or alias, or nullptr.
const OptionDefinition* find_option(const std::vector<OptionDefinition>& options,
                                    std::string_view name);

// A form with each "{NAME}" written out; fails naming one no option has.
Status expand_form(const std::vector<OptionDefinition>& options, std::string_view form,
                   std::string& out);
// "usage: NAME FORM", of the first form: shown under a refused command line.
std::string synopsis(const ProgramTable& table);
// The options as --help lists them, aligned, the standard ones last.
std::string options_text(const std::vector<OptionDefinition>& options);
// The whole --help text.
std::string help_text(const ProgramTable& table);

// Fails, when option takes fixed values and value is none of them, with
// "NAME: "VALUE" is none of A, B, C".
Status check_value(const OptionDefinition& option, const std::string& value);

// Every program's table, in the order the toolkit lists them, and the one
// named (nullptr for no program).
std::vector<ProgramTable> program_tables();
const ProgramTable* find_program(const std::vector<ProgramTable>& tables, std::string_view name);

}  // namespace tessela

#endif  // TESSELA_APP_PROGRAM_TABLE_H_
