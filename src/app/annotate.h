// tessela-annotate: news articles into a corpus the summarizer reads, and
// CST relations found between the sentences of clusters nobody annotated.
//
// Threads: annotate_main writes to the streams it is given; call it from
// one thread.
#ifndef TESSELA_APP_ANNOTATE_H_
#define TESSELA_APP_ANNOTATE_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "app/cli.h"
#include "files/files.h"

namespace tessela {

// What the program says of itself: its options, and its --help.
ProgramTable annotate_table();

// The whole program: parses args (those after the program name), prints
// the usage for --help, refuses a bad command line (status 2, with the
// synopsis), enters the working folder, imports and annotates. Exit
// status: 0 when everything asked was done, 1 when a cluster could not be
// imported or annotated (an existing annotation file is one: it is left
// alone without --replace), 2 for a bad command line or folder, or a model
// that cannot be read. The features file of --features is made before any
// work, and it and the imported texts are written through files.
int annotate_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  Terminals terminals = {}, const FileOps& files = system_files());

}  // namespace tessela

#endif  // TESSELA_APP_ANNOTATE_H_
