// tessela-report: one self-contained HTML page of an experiment, one or
// more runs of tessela-batch over a range of clusters (report/html.h).
#ifndef TESSELA_APP_REPORT_H_
#define TESSELA_APP_REPORT_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "app/cli.h"

namespace tessela {

// What the program says of itself: its options, and its --help.
ProgramTable report_table();

// The whole program: parses args (those after the program name), prints
// the usage for --help, refuses a bad command line (status 2, with the
// synopsis), enters the working folder, reads the corpus and the runs,
// lays the graphs out in worker processes and writes the page. Exit
// status: 0 when every file was read and the page written, 1 when a file
// was missing (the page still shows what there is, the cluster marked) or
// the page could not be written, 2 for a bad command line or folder. When
// err is a terminal (terminals), a progress line shows the clusters
// read, then the graphs laid out. Call from a process that runs no other
// thread.
int report_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                Terminals terminals = {});

}  // namespace tessela

#endif  // TESSELA_APP_REPORT_H_
