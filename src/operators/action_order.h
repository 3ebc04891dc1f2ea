// What each action of a rule acts on once the actions before it in the
// same rule have run.
//
// The actions of a rule run one after the other on the positions the
// earlier ones left: a SOBE moves the scan's partner on to the sentence
// below the one it moved, a SOME moves the scan past the sentence it
// removed, and a TROCA puts each sentence in the other's place (the
// targets of later SOMEs follow the sentences). So an action after one of
// these may act on a sentence outside the pair the rule matched, or on the
// other sentence of it. This walks a rule's actions over the two places of
// the pair and tells, for each action that does not act on what its words
// name, what it acts on instead and the order or the words that do what
// was probably meant; and each SOME whose target is "None", which removes
// nothing.
//
// Pure functions of their arguments: safe from any thread.
#ifndef TESSELA_OPERATORS_ACTION_ORDER_H_
#define TESSELA_OPERATORS_ACTION_ORDER_H_

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "operators/operator.h"

namespace tessela {

struct ActionNote {
  size_t action = 0;  // the index of the action in the rule's lists
  Severity severity = Severity::kError;
  std::string text;  // ASCII: the vocabulary's words and line numbers
};

// lines: where each action word of rule stands (0 where not known); an
// action past its end is named without its line. Rules whose lists do not
// pair up are not walked: an action without its target is taken as one
// whose target is none of the words.
std::vector<ActionNote> check_action_order(const OperatorRule& rule, std::span<const long> lines);

// Whether some action of rule can change a ranking: one that is an action
// word and, for a SOME, has the target 1 or 2.
bool has_effective_action(const OperatorRule& rule);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_ACTION_ORDER_H_
