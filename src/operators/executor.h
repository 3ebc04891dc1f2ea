// Running a preference operator over a ranking.
//
// The scan pairs each unmarked anchor with the unmarked entries below it
// and tries the operator's rules on each pair, in file order. When every
// rule names a relation, a pair of sentences without any link cannot make
// a rule fire, and the scan goes straight to the anchor's next linked
// entry: the same firings, in the same order, as the plain scan over every
// pair, at a cost that follows the links instead of the square of the
// ranking.
//
// Threads: a run works on the ranking and log it is given and reads the
// graph (whose link index it may build, graph.h): distinct graphs and
// rankings on distinct threads at once. For outside callers: deslocar, which
// no program calls (the scan moves entries through its own orders,
// operators/ranking_order.h).
#ifndef TESSELA_OPERATORS_EXECUTOR_H_
#define TESSELA_OPERATORS_EXECUTOR_H_

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph.h"
#include "operators/operator.h"
#include "operators/vocabulary.h"

namespace tessela {

// One action a firing performed, with the places it changed.
struct ActionDone {
  ActionKind kind = ActionKind::kMoveUp;
  // SOBE: the partner, from its place to the insertion point (the same
  // place when it stood there already, or when nothing could move);
  // TROCA: the partner, from its place to the anchor's, while `other`, the
  // anchor, goes the other way; SOME: the sentence removed, at its place.
  NodeId node = kNoNode;
  int32_t from = 0, to = 0;
  NodeId other = kNoNode;
};

// One rule that fired, as the explanation of a run tells it.
struct Firing {
  size_t rule = 0;          // index in the operator's rules, from 0
  NodeId anchor = kNoNode;  // the sentences at pos_s1 and pos_s2 when it fired
  NodeId partner = kNoNode;
  int32_t s1_before = 0, s2_before = 0, px_before = 0;
  int32_t s1_after = 0, s2_after = 0, px_after = 0;
  NodeId anchor_after = kNoNode;     // at pos_s1 afterwards; kNoNode past the end
  std::vector<std::string> actions;  // the actions performed, "SOBE", "TROCA", "SOME 2"
  std::vector<ActionDone> done;      // the same, with what each moved or removed
  std::vector<NodeId> marked;        // the sentences its SOME actions removed
};

// A linked pair the scan put to the rules, as it stood then: the rules from
// first_rule up to end_rule (exclusive) were tried on it. A pair stepped
// over after a firing (the entry after a removed or moved-up partner) has
// the rules after the one that fired, or none (first_rule = end_rule).
struct TriedPair {
  NodeId anchor = kNoNode;
  NodeId partner = kNoNode;
  uint32_t first_rule = 0;
  uint32_t end_rule = 0;
  bool fired = false;  // one of those rules fired on it
};

// What a scan did besides its firings, in order: enough to tell which
// linked pairs it never put to every rule, and why (operators/trace.h). Its
// size follows the links of the sentences the scan meets.
struct ScanTrace {
  std::vector<TriedPair> tried;  // pairs of sentences linked by some relation
  // Every sentence the scan took as the anchor, in turn.
  std::vector<NodeId> anchors;
  // Each time a firing put another sentence in the anchor's place in the
  // middle of a scan, by removing the anchor (SOME 1) or exchanging it
  // (TROCA): the anchor, and the sentence that took over from it.
  struct AnchorChange {
    NodeId replaced = kNoNode;
    NodeId took_over = kNoNode;
  };
  std::vector<AnchorChange> anchor_changes;
};

// Runs OP over VecR, a ranking of G: reorders and marks entries, never adds
// or removes one. When log is given, every firing is appended to it; when
// trace is given, every pair put to the rules, and every anchor replaced
// mid-scan (which costs the time of writing them down).
void OperatorExecutor(const Operator_CST* OP, const GrafoCST& G, Ranking& VecR,
                      std::vector<Firing>* log = nullptr, ScanTrace* trace = nullptr);

// Of the pairs (sentence 1, sentence 2) of G, how many rule's conditions
// and comparisons hold for: the tests the scan makes before a rule acts.
size_t pairs_rule_holds_for(const OperatorRule& rule, const GrafoCST& G,
                            std::span<const std::pair<NodeId, NodeId>> pairs);

// Moves the entry at w up to px, shifting px..w-1 down by one; then
// px = w = old px + 1. z is not used. With px > w nothing moves, w becomes
// px and px stays; with w outside the ranking or px below 0 nothing
// happens.
void deslocar(Ranking& R, int32_t& z, int32_t& w, int32_t& px);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_EXECUTOR_H_
