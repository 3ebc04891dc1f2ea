// tessela-eval: ROUGE of the summaries of one or more runs against the
// reference summaries of a range of clusters.
//
// Threads: eval_main writes to the streams it is given; call it from one
// thread.
#ifndef TESSELA_APP_EVAL_H_
#define TESSELA_APP_EVAL_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "app/cli.h"

namespace tessela {

// What the program says of itself: its options, and its --help.
ProgramTable eval_table();

// The whole program: parses args (those after the program name), prints
// the usage for --help, refuses a bad command line (status 2, with the
// synopsis), enters the working folder, scores and prints the results on
// out; when err is a terminal (terminals), a progress line shows the
// clusters scored. Exit status: 0 when every cluster was scored, 1 when a
// file was missing (its cluster is then left out), 2 for a bad command
// line.
int eval_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              Terminals terminals = {});

}  // namespace tessela

#endif  // TESSELA_APP_EVAL_H_
