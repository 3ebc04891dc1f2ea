// Preference operators: named sets of rules read from "operatorsv.xml".
//
// Threads: plain values; a const OperatorList is shared by the threads of a
// batch, which only read it. For outside callers: OperatorRule::ExecuteRule,
// one rule on one pair, which no program calls (the executor runs whole
// operators, executor.h).
#ifndef TESSELA_OPERATORS_OPERATOR_H_
#define TESSELA_OPERATORS_OPERATOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/graph.h"

namespace tessela {

// What InsertRuleElement's TE selects.
enum RuleList : int32_t {
  kDirections = 1,
  kRelations = 2,
  kComparisons = 3,
  kActions = 4,
  kTargets = 5,
};

// One rule as five lists of words: conditions are the pairs (directions[c],
// relations[c]), actions the pairs (actions[a], targets[a]).
class OperatorRule {
 public:
  // TE selects the list (RuleList); any other TE stores nothing.
  void InsertRuleElement(int32_t TE, const std::string& E);

  // Tests the rule on the pair (VecR[pos_s1], VecR[pos_s2]) of a ranking of
  // G and, when its conditions and comparisons hold, performs its actions,
  // which may move the four positions. 1 when it fired, 0 when a test
  // failed (executor.cc).
  int32_t ExecuteRule(const GrafoCST& G, Ranking& VecR, int32_t& pos_s1, int32_t& pos_s2,
                      int32_t& px, int32_t& flag) const;

  std::vector<std::string> directions;
  std::vector<std::string> relations;
  std::vector<std::string> comparisons;
  std::vector<std::string> actions;
  std::vector<std::string> targets;
  long line = 0;   // where the rule's RUID stands in its file; 0 if made in code
  std::string id;  // the value of its RUID, in the code page: its name in explanations
};

class Operator_CST {
 public:
  // Appends R; one rule may stand more than once.
  void InsertRule(std::shared_ptr<OperatorRule> R);

  std::string name;
  std::vector<std::shared_ptr<OperatorRule>> rules;
  long line = 0;  // where the operator's OID stands in its file
};

// The operators of the file, in file order; names need not be unique.
using OperatorList = std::vector<std::shared_ptr<Operator_CST>>;

}  // namespace tessela

#endif  // TESSELA_OPERATORS_OPERATOR_H_
