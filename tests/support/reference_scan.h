// The plain scan of a ranking by an operator: every unmarked pair, tried
// with every rule, whatever the rules name. The reference the executor's
// scan over linked pairs is checked against (tests, the operators fuzz
// target, the benchmarks); it runs the library's own rules, so that the two
// differ only in the pairs they visit.
#ifndef TESSELA_TESTS_SUPPORT_REFERENCE_SCAN_H_
#define TESSELA_TESTS_SUPPORT_REFERENCE_SCAN_H_

#include <vector>

#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/operator.h"

namespace tessela::reference {

// What OperatorExecutor(&OP, G, VecR, log, trace) leaves, by the plain scan
// (its trace holds the pairs without a link too, which the executor's scan
// over linked pairs never reaches).
void plain_scan(const Operator_CST& OP, const GrafoCST& G, Ranking& VecR,
                std::vector<Firing>* log = nullptr, ScanTrace* trace = nullptr);

}  // namespace tessela::reference

#endif  // TESSELA_TESTS_SUPPORT_REFERENCE_SCAN_H_
