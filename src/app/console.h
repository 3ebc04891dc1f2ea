// The console dialogue of "tessela": banner, menu of preferences, the two
// answers, and one run of the pipeline.
//
// Threads: one dialogue on the streams it is given, from one thread.
#ifndef TESSELA_APP_CONSOLE_H_
#define TESSELA_APP_CONSOLE_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/program_table.h"
#include "base/diagnostics.h"
#include "operators/operator.h"

namespace tessela {

// What the program says of itself: its options, and its --help.
ProgramTable console_table();

// Runs the pipeline for one cluster with one chosen operator; true on
// success.
using ClusterRun = std::function<bool(int32_t cluster, const std::string& operator_name)>;

// The longest answer read at a prompt; a longer word is refused without
// being kept.
inline constexpr size_t kMaxAnswerBytes = 64 * 1024;

// Holds the dialogue over in and out (messages through diagnostics) and
// calls run once with the typed cluster and the chosen operator's name.
// Returns the exit status: 0 when run succeeded; 1 when it failed, when the
// list offers no menu entry, or when the input ended (or grew absurd)
// before both answers were read.
int run_console(std::istream& in, std::ostream& out, const OperatorList& operators,
                const ClusterRun& run, Diagnostics& diagnostics);

// The whole program: parses args (those after the program name), prints
// the usage for --help, refuses a bad command line (status 2), loads the
// operators, holds the dialogue, runs the cluster.
int console_main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);

}  // namespace tessela

#endif  // TESSELA_APP_CONSOLE_H_
