/*
 * Appends words to a rule's lists and rules to an operator, so call order becomes stored order.
 */
#include "operators/operator.h"

#include <utility>

namespace tessela {

// One condition takes two calls, TE 1 and TE 2, paired only by equal index.
void OperatorRule::InsertRuleElement(int32_t TE, const std::string& E) {
  switch (TE) {
    case kDirections: directions.push_back(E); break;
    case kRelations: relations.push_back(E); break;
    case kComparisons: comparisons.push_back(E); break;
    case kActions: actions.push_back(E); break;
    case kTargets: targets.push_back(E); break;
    default: break;
  }
}

void Operator_CST::InsertRule(std::shared_ptr<OperatorRule> R) { rules.push_back(std::move(R)); }

}  // namespace tessela
