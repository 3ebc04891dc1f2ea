// A small program's table with every part a table may have, for the tests
// of what is made from one.
#ifndef TESSELA_TESTS_APP_SAMPLE_TABLE_H_
#define TESSELA_TESTS_APP_SAMPLE_TABLE_H_

#include "app/program_table.h"

namespace tessela {

inline ProgramTable sample_table() {
  OptionDefinition output = option("--output", "FILE", "write FILE");
  output.alias = "-o";
  return {
      .name = "prog",
      .forms = {"[{-C}] {--first} [{--format}]... {-o}", "{--demo}"},
      .description = {"Does one thing\nover two lines.", "Then another."},
      .options = {option("-C", "DIR", "work in folder DIR; the\npaths are taken from there"),
                  option("--first", "N", "the first"),
                  choice("--format", "FORMAT", {"table", "csv"}, "how", true),
                  option("--demo", "DIR", "copy the demo"), output},
      .examples = {{"prog -C demo --first 1", "the first cluster,\nin the corpus"},
                   {"prog --first 2 \\\n      -o x.html", "a page"}},
      .notes = {"A note\n  with a line indented."},
      .exit_status = "0 when it worked,\n1 otherwise.",
  };
}

}  // namespace tessela

#endif  // TESSELA_TESTS_APP_SAMPLE_TABLE_H_
