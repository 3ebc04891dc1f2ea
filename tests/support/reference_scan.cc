/*
 * Compiles the operator's rules for the graph and scans the ranking with them through a
 * VectorOrder; an empty ranking returns first, with log and trace untouched.
 */
#include "support/reference_scan.h"

#include "operators/ranking_order.h"
#include "operators/scan.h"

namespace tessela::reference {

void plain_scan(const Operator_CST& OP, const GrafoCST& G, Ranking& VecR, std::vector<Firing>* log,
                ScanTrace* trace) {
  if (VecR.empty()) return;
  VectorOrder order(VecR);
  rule_scan::scan(rule_scan::compile_all(OP, G), G, order, log, trace);
}

}  // namespace tessela::reference
