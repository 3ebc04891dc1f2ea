// Turning a loaded cluster graph into its final ranking.
//
// Threads: ApplyCSmethods works on the graph, output set and diagnostics it
// is given (the operator file cache is shared safely); distinct graphs on
// distinct threads at once.
#ifndef TESSELA_RANKING_PREFERENCES_H_
#define TESSELA_RANKING_PREFERENCES_H_

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/output.h"
#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/loader.h"
#include "operators/operator.h"

namespace tessela {

// One operator as it ran over a cluster's ranking, for the explanation.
struct OperatorRun {
  std::shared_ptr<const Operator_CST> op;
  std::vector<Firing> firings;
  ScanTrace trace;
  Ranking before;  // the ranking as the operator found it
  Ranking after;   // and as it left it
};

// The chosen names in their order, without "Redundancy", then "Redundancy"
// once and last.
std::vector<std::string> run_list(const std::vector<std::string>& OPUSL);

// Builds the general ranking of G and adds "Ranque_Inicial.txt" to out,
// reads the operator file afresh (its findings told once through
// diagnostics), runs the operators named in OPUSL (never "General") and
// then "Redundancy", once and last, and adds "Ranque_Final.txt"; both files
// go into folder. When runs is given, each operator run is appended to it
// with its firings, its trace and the ranking before and after it. Fails when the operator file
// could not be read whole; the ranking is complete all the same, with the operators that were read.
// initial, when given, receives the general ranking; operators, when
// given, are the run's, read once before it began, in place of the file.
Status ApplyCSmethods(GrafoCST& G, std::vector<std::string> OPUSL, const std::string& folder,
                      OutputSet& out, Diagnostics& diagnostics,
                      std::vector<OperatorRun>* runs = nullptr, Ranking* initial = nullptr,
                      const OperatorFileSnapshot* operators = nullptr);

}  // namespace tessela

#endif  // TESSELA_RANKING_PREFERENCES_H_
