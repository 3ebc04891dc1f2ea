// The console dialogue of "tessela": banner, menu of preferences, the two
// answers, and one run of the pipeline.
#ifndef TESSELA_APP_CONSOLE_H_
#define TESSELA_APP_CONSOLE_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "operators/operator.h"

// Runs the pipeline for one cluster with one chosen operator; true on
// success.
using ClusterRun =
    std::function<bool(int32_t cluster, const std::string& operator_name)>;

// Holds the dialogue over in and out (messages go to stderr) and calls run
// once with the typed cluster and the chosen operator's name. Returns the
// exit status: 0 when run succeeded; 1 when it failed, when the list offers
// no menu entry, or when the input ended before both answers were read.
int run_console(std::istream& in, std::ostream& out,
                const OperatorList& operators, const ClusterRun& run);

#endif  // TESSELA_APP_CONSOLE_H_
