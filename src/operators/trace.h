// The pairs an operator's scan never put to every one of its rules, and
// why: what an author needs to see when a sentence that a rule should have
// moved or removed is still where it was.
//
// The pairs that count are those a rule could have matched: the pairs of
// sentences linked by every relation that the conditions of one of the
// operator's rules name (by any relation, when one of its rules has no
// condition: such a rule acts on unlinked pairs too, which are not
// counted), neither of them removed before the operator ran. Of those, a pair that the scan put to
// every rule at least once was tried; every other one is accounted for by
// the first of these that holds:
//
//   stepped over   the pair stood just after one the scan had fired on and
//                  stepped over (after a removal of the partner, or a
//                  partner moved up where it stood): it was put to the
//                  rules after the one that fired, or to none;
//   removed        one of the two was removed by the operator before the
//                  scan reached the pair;
//   anchor took over  the higher one took the anchor's place in the
//                  middle of a scan, when a firing removed the anchor
//                  (SOME 1) or exchanged it (TROCA): it never meets the
//                  sentences the scan had passed;
//   anchor exchanged  the higher one was the anchor until a TROCA put its
//                  partner in its place: it never meets the sentences the
//                  scan had not reached;
//   moved up       one of the two was moved up for an anchor: a sentence
//                  moved up is never an anchor itself, and goes above the
//                  place the scan has reached;
//   passed over    the higher one was never an anchor: it lay below an
//                  anchor among the sentences moved up for it when the
//                  next anchor was taken past them;
//   other          none of these (not seen in any run so far).
//
// A plain function of its arguments: safe from any thread.
#ifndef TESSELA_OPERATORS_TRACE_H_
#define TESSELA_OPERATORS_TRACE_H_

#include <string>
#include <vector>

#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/operator.h"

namespace tessela {

enum class NotTried {
  kSteppedOver,
  kRemoved,
  kAnchorTookOver,
  kAnchorExchanged,
  kMovedUp,
  kPassedOver,
  kOther,
};

struct UntriedPair {
  NodeId higher = kNoNode;  // as the ranking the operator left orders them
  NodeId lower = kNoNode;
  NotTried reason = NotTried::kOther;
};

struct PairAccount {
  // The pairs that count, as above.
  size_t pairs = 0;
  // A rule has no condition: the pairs linked by any relation count.
  bool every_pair = false;
  // What a pair must be linked by, rule by rule, as the conditions name it
  // ("Elaboration", "Elaboration and Contradiction"), each once, in the
  // order of the rules; the rules that name a relation the cluster lacks
  // are left out, since they never hold.
  std::vector<std::string> relations;
  // The pairs never put to every rule, in the order of the ranking left
  // (by the higher, then the lower).
  std::vector<UntriedPair> untried;
};

// The account of one run of OP over a ranking of G: before is the ranking
// as the run found it, after as it left it; firings and trace are what
// OperatorExecutor logged for that run.
PairAccount pairs_never_tried(const Operator_CST& OP, const GrafoCST& G, const Ranking& before,
                              const Ranking& after, const std::vector<Firing>& firings,
                              const ScanTrace& trace);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_TRACE_H_
