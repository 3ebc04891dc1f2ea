// tessela-batch: the pipeline over a range of clusters, with the settings the
// console never offers, from the command line.
//
// Threads: batch_main runs the clusters on as many threads as --jobs asks;
// call it from one thread.
#ifndef TESSELA_APP_BATCH_H_
#define TESSELA_APP_BATCH_H_

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "base/status.h"
#include "files/files.h"
#include "operators/loader.h"
#include "pipeline/driver.h"

namespace tessela {

inline constexpr int32_t kMaxSlots = 1000;

struct BatchOptions {
  std::string folder;  // -C: the working folder; empty for the current one
  int32_t first = 0;   // --first (required without --all)
  int32_t last = 0;    // --last; the first cluster when not given
  bool all = false;    // --all: the corpus's clusters from first to last
  bool quiet = false;  // --quiet: no progress line
  std::string demo;    // --demo DIR: copy the demo working folder there, and nothing else
  std::vector<std::string> operators;  // --operator, in the order given
  std::string operator_file;           // --operator-file; "operatorsv.xml" when not given
  float rate = 0.3f;                   // --rate, in (0, 1]
  int32_t flag = 0;                    // 1 with --rerank
  int32_t slots = 5;                   // --slots, 1 to kMaxSlots
  PipelineOptions pipeline;  // --output, --fill-budget, --explain, --graph, --jobs, --max-input
  std::string label;         // --label; empty: the name of the --output folder
  std::string experiment;    // --experiment FILE: make the runs it names
  bool help = false;
  bool version = false;
};

// Parses the arguments that follow the program name. Fails, with the
// message, when an option is unknown, repeated, or lacks a good value.
Status parse_batch_options(const std::vector<std::string>& args, BatchOptions& options);

// The check a run makes of its operators before any work: reads the
// operator file at path once, into snapshot, which the run then runs, and
// fails when it cannot be read whole (naming it, and saying that no cluster
// is processed), has no operator of one of names (naming the operators it
// has, and the nearest), or has one none of whose rules can run. The Python
// module, which runs the pipeline's stages itself, makes the same check, so
// that it refuses what the program refuses. option names the caller's way
// of giving the names ("--operator", or the module's "operators" argument);
// unknown_name is set when the failure is a name the file lacks, a mistake
// of the caller's rather than a fault of the file.
Status check_operators(const std::string& path, const std::vector<std::string>& names,
                       std::string_view option, bool& unknown_name, OperatorFileSnapshot& snapshot);

// What the program says of itself: its options, and its --help.
ProgramTable batch_table();

// The whole program: parses args (those after the program name), prints
// the usage for --help, refuses a bad command line (status 2, with the
// synopsis), enters the working folder, reads the operator file and checks
// the operator names and the range before any work (status 2, nothing
// written, when the file cannot be read whole or for a typo), and runs. stop, when set by
// a signal, ends the run after the cluster in progress. When err is a
// terminal (terminals), a progress line shows the clusters done. Every file
// is read and written through files. Exit status: 0 on success, 1 when a
// cluster or a file failed (memory running out included), 2 for a bad
// command line.
int batch_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::atomic<bool>* stop = nullptr, Terminals terminals = {},
               const FileOps& files = system_files());

}  // namespace tessela

#endif  // TESSELA_APP_BATCH_H_
