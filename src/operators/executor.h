// Running a preference operator over a ranking.
//
// The scan pairs each unmarked anchor with the unmarked entries below it
// and tries the operator's rules on each pair, in file order. When every
// rule names a relation, a pair of sentences without any link cannot make
// a rule fire, and the scan goes straight to the anchor's next linked
// entry: the same firings, in the same order, as the plain scan over every
// pair, at a cost that follows the links instead of the square of the
// ranking.
#ifndef TESSELA_OPERATORS_EXECUTOR_H_
#define TESSELA_OPERATORS_EXECUTOR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "operators/operator.h"

namespace tessela {

// One rule that fired, as the explanation of a run tells it.
struct Firing {
  size_t rule = 0;          // index in the operator's rules, from 0
  NodeId anchor = kNoNode;  // the sentences at pos_s1 and pos_s2 when it fired
  NodeId partner = kNoNode;
  int32_t s1_before = 0, s2_before = 0, px_before = 0;
  int32_t s1_after = 0, s2_after = 0, px_after = 0;
  std::vector<std::string> actions;  // the actions performed, "SOBE", "TROCA", "SOME 2"
  std::vector<NodeId> marked;        // the sentences its SOME actions removed
};

// Runs OP over VecR, a ranking of G: reorders and marks entries, never adds
// or removes one. When log is given, every firing is appended to it.
void OperatorExecutor(const Operator_CST* OP, const GrafoCST& G, Ranking& VecR,
                      std::vector<Firing>* log = nullptr);

// Moves the entry at w up to px, shifting px..w-1 down by one; then
// px = w = old px + 1. z is not used. With px > w nothing moves, w becomes
// px and px stays; with w outside the ranking or px below 0 nothing
// happens.
void deslocar(Ranking& R, int32_t& z, int32_t& w, int32_t& px);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_EXECUTOR_H_
