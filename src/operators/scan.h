// The scan of a ranking by the rules of one operator, written once as a
// template over the order that holds the ranking (operators/ranking_order.h).
//
// For the executor (executor.cc), which runs it over linked pairs when every
// rule names a relation and over every pair otherwise, and for the plain
// reference scan of the tests' support library, which runs it over every
// pair whatever the rules, so that the two can be compared. Not for outside
// callers: they call OperatorExecutor (operators/executor.h).
//
// Nothing here keeps state between calls; a scan works on the ranking and
// log it is given, from one thread.
//
// Everything is in an unnamed namespace, as it was when it lay inside
// executor.cc: each of the two files that include it has a copy of its own,
// which the compiler inlines as freely as it did then (with the functions
// shared between files instead, the scan over linked pairs does some 6% more
// work, by operators_bench's instructions counted).
#ifndef TESSELA_OPERATORS_SCAN_H_
#define TESSELA_OPERATORS_SCAN_H_

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/operator.h"
#include "operators/ranking_order.h"
#include "operators/vocabulary.h"

namespace tessela::rule_scan {
namespace {

bool inside(int32_t pos, int32_t n) { return pos >= 0 && pos < n; }

// --- Rules, with their words resolved once for the graph ------------------

struct Condition {
  bool possible = false;  // false: the condition can never hold
  RelationType type = 0;
  unsigned accepted = 0;  // bit r set: a link found in list r satisfies it
};

struct Action {
  std::optional<ActionKind> kind;  // none: a word that is no action does nothing
  // For kRemove: the target; none when the rule ran out of target words or
  // the word is none of them, which does nothing.
  std::optional<Target> target;
};

struct CompiledRule {
  size_t index = 0;
  bool names_relation = false;
  std::vector<Condition> conditions;
  // None: a word that is no comparison, which never holds.
  std::vector<std::optional<Comparison>> comparisons;
  std::vector<Action> actions;
};

// The lists of the graph (kIncoming, kOutgoing, kUndirected) in which a
// link of s1 to s2 satisfies the direction word; 0 for no such word.
unsigned accepted_lists(const std::string& word) {
  std::optional<Direction> direction = meaning_of(word, kDirectionWords);
  if (!direction) return 0;
  switch (*direction) {
    case Direction::kSecondIsSource: return 1u << kIncoming;
    case Direction::kSecondIsTarget: return 1u << kOutgoing;
    case Direction::kEitherWay: return 1u << kIncoming | 1u << kOutgoing | 1u << kUndirected;
  }
  return 0;
}

// w1, w2: the words of sentence 1 and of sentence 2.
bool holds(std::optional<Comparison> c, int32_t w1, int32_t w2) {
  if (!c) return false;
  switch (*c) {
    case Comparison::kFewer: return w1 < w2;
    case Comparison::kFewerOrSame: return w1 <= w2;
    case Comparison::kMore: return w1 > w2;
    case Comparison::kMoreOrSame: return w1 >= w2;
  }
  return false;
}

CompiledRule compile(const OperatorRule& rule, size_t index, const GrafoCST& G) {
  CompiledRule c;
  c.index = index;
  c.names_relation = !rule.relations.empty();
  for (size_t k = 0; k < rule.relations.size(); ++k) {
    Condition condition;
    // A relation name without its direction word can never hold; nor can a
    // relation the cluster never names.
    std::optional<RelationType> type = G.find_type(rule.relations[k]);
    if (k < rule.directions.size() && type) {
      condition.type = *type;
      condition.accepted = accepted_lists(rule.directions[k]);
      condition.possible = condition.accepted != 0;
    }
    c.conditions.push_back(condition);
  }
  for (const std::string& word : rule.comparisons) {
    c.comparisons.push_back(meaning_of(word, kComparisonWords));
  }
  for (size_t a = 0; a < rule.actions.size(); ++a) {
    Action action;
    action.kind = meaning_of(rule.actions[a], kActionWords);
    if (action.kind == ActionKind::kRemove && a < rule.targets.size()) {
      action.target = meaning_of(rule.targets[a], kTargetWords);
    }
    c.actions.push_back(action);
  }
  return c;
}

// --- Moves ----------------------------------------------------------------

template <class Order>
void move_up(Order& R, int32_t& w, int32_t& px) {
  const int32_t n = R.size();
  if (w < 0 || w >= n || px < 0) return;
  // Only reached after the anchor itself was removed while px stood on the
  // partner: moving would lose an entry, so the partner stays and the scan
  // goes on past the insertion point.
  if (px > w) {
    w = px;
    return;
  }
  if (px < w) R.move_up(w, px);
  ++px;
  w = px;
}

// --- One rule on one pair -------------------------------------------------

// between: the links of s1 to s2.
bool conditions_hold(const CompiledRule& rule, std::span<const Link> between) {
  for (const Condition& c : rule.conditions) {
    if (!c.possible) return false;
    int32_t found = kNoLink;
    for (const Link& link : between) {
      if (link.type == c.type) {
        found = link.list;
        break;
      }
    }
    if (((c.accepted >> found) & 1u) == 0 || found == kNoLink) return false;
  }
  return true;
}

// Where a scan stands: the anchor s1 is sentence 1 of the pair and s2 its
// partner, sentence 2; the partners moved up for this anchor go to px, one
// below the other. px_moved: a rule has moved px on (it moved a partner up,
// removed the entry at px, or removed the anchor), so that the next anchor
// is the entry at px rather than the one after s1.
struct ScanState {
  int32_t s1 = 0;
  int32_t s2 = 1;
  int32_t px = 1;
  bool px_moved = false;
};

// Performs one action of a rule that holds. exchanged: a TROCA of the same
// firing has run, so that "1" names the entry at s2 and "2" the one at s1,
// to keep naming the sentences the rule matched (a second TROCA does not
// swap the names back).
template <class Order>
void perform(const Action& action, Order& R, ScanState& at, bool& exchanged, Firing* firing) {
  if (!action.kind) return;
  const int32_t n = R.size();
  switch (*action.kind) {
    case ActionKind::kMoveUp:
      if (!inside(at.s2, n) || !inside(at.px, n)) return;
      if (firing) {
        firing->done.push_back(
            {ActionKind::kMoveUp, R.at(at.s2), at.s2, at.px <= at.s2 ? at.px : at.s2, kNoNode});
      }
      move_up(R, at.s2, at.px);
      at.px_moved = true;
      break;
    case ActionKind::kExchange:
      if (!inside(at.s1, n) || !inside(at.s2, n)) return;
      if (firing) {
        firing->done.push_back({ActionKind::kExchange, R.at(at.s2), at.s2, at.s1, R.at(at.s1)});
      }
      if (at.s1 != at.s2) R.exchange(at.s1, at.s2);
      exchanged = true;
      break;
    case ActionKind::kRemove: {
      if (!action.target) return;
      const Target target = *action.target;
      const bool first = target == (exchanged ? Target::kSecond : Target::kFirst);
      const bool second = target == (exchanged ? Target::kFirst : Target::kSecond);
      if (second && inside(at.s2, n)) {
        R.mark(at.s2);
        if (firing) {
          firing->marked.push_back(R.at(at.s2));
          firing->done.push_back({ActionKind::kRemove, R.at(at.s2), at.s2, at.s2, kNoNode});
        }
        if (at.px == at.s2) {
          ++at.px;
          at.px_moved = true;
        }
        ++at.s2;
      } else if (first && inside(at.s1, n)) {
        R.mark(at.s1);
        if (firing) {
          firing->marked.push_back(R.at(at.s1));
          firing->done.push_back({ActionKind::kRemove, R.at(at.s1), at.s1, at.s1, kNoNode});
        }
        ++at.s1;
        ++at.px;
        at.px_moved = true;
      } else {
        return;
      }
      if (firing) {
        firing->actions.push_back(std::string(word_for(ActionKind::kRemove, kActionWords)) + " " +
                                  std::string(word_for(target, kTargetWords)));
      }
      return;
    }
  }
  if (firing) firing->actions.emplace_back(word_for(*action.kind, kActionWords));
}

// The pair at (s1, s2) as it stands: its sentences and the links between
// them.
struct Pair {
  NodeId s1 = kNoNode, s2 = kNoNode;
  std::span<const Link> between;
};

template <class Order>
Pair pair_at(const GrafoCST& G, const Order& R, const ScanState& at) {
  Pair p;
  p.s1 = R.at(at.s1);
  p.s2 = R.at(at.s2);
  p.between = G.links_between(p.s1, p.s2);
  return p;
}

// Tests rule on the pair at (s1, s2) and, when it holds, performs its
// actions; true when it fired. known, when given, is the pair as it stands.
template <class Order>
bool execute(const CompiledRule& rule, const GrafoCST& G, Order& R, ScanState& at,
             std::vector<Firing>* log, const Pair* known = nullptr) {
  const int32_t n = R.size();
  if (!inside(at.s1, n) || !inside(at.s2, n)) return false;
  const NodeId s1 = known ? known->s1 : R.at(at.s1);
  const NodeId s2 = known ? known->s2 : R.at(at.s2);
  if (!rule.conditions.empty() &&
      !conditions_hold(rule, known ? known->between : G.links_between(s1, s2))) {
    return false;
  }
  // The word counts only when they are compared: reading two nodes costs
  // two look-ups far apart in memory on a large cluster.
  if (!rule.comparisons.empty()) {
    const int32_t w1 = G.words_of(s1);
    const int32_t w2 = G.words_of(s2);
    for (std::optional<Comparison> c : rule.comparisons) {
      if (!holds(c, w1, w2)) return false;
    }
  }

  Firing* firing = nullptr;
  if (log) {
    firing = &log->emplace_back();
    firing->rule = rule.index;
    firing->anchor = s1;
    firing->partner = s2;
    firing->s1_before = at.s1;
    firing->s2_before = at.s2;
    firing->px_before = at.px;
  }
  bool exchanged = false;
  for (const Action& action : rule.actions) perform(action, R, at, exchanged, firing);
  if (firing) {
    firing->s1_after = at.s1;
    firing->s2_after = at.s2;
    firing->px_after = at.px;
    firing->anchor_after = inside(at.s1, n) ? R.at(at.s1) : kNoNode;
  }
  return true;
}

// --- The scan -------------------------------------------------------------

// Notes in trace that rule k is put to the pair at (s1, s2): a pair of its
// own, or the one the same call put rule k - 1 to. from: where this call's
// pairs begin in trace.
template <class Order>
void note_tried(ScanTrace& trace, size_t from, const Order& R, const ScanState& at, size_t k) {
  const NodeId anchor = R.at(at.s1);
  const NodeId partner = R.at(at.s2);
  if (trace.tried.size() > from && trace.tried.back().anchor == anchor &&
      trace.tried.back().partner == partner) {
    trace.tried.back().end_rule = static_cast<uint32_t>(k + 1);
    return;
  }
  trace.tried.push_back({anchor, partner, static_cast<uint32_t>(k), static_cast<uint32_t>(k + 1)});
}

// After a firing: an anchor that is not the one the firing began with has
// taken over.
template <class Order>
void note_after_firing(ScanTrace& trace, const Order& R, const ScanState& at,
                       NodeId anchor_before) {
  if (inside(at.s1, R.size()) && R.at(at.s1) != anchor_before) {
    trace.anchor_changes.push_back({anchor_before, R.at(at.s1)});
  }
}

// After the rules of a call that fired: the pair the scan now stands on,
// whose partner it steps over next, was put to the later rules only, or
// else to none.
template <class Order>
void note_stepped_over(ScanTrace& trace, size_t from, const GrafoCST& G, const Order& R,
                       const ScanState& at, size_t rule_count) {
  const int32_t n = R.size();
  if (!inside(at.s1, n) || !inside(at.s2, n) || R.marked(at.s2)) return;
  const NodeId anchor = R.at(at.s1);
  const NodeId partner = R.at(at.s2);
  if (G.links_between(anchor, partner).empty()) return;
  if (trace.tried.size() > from && trace.tried.back().anchor == anchor &&
      trace.tried.back().partner == partner) {
    return;
  }
  const auto none = static_cast<uint32_t>(rule_count);
  trace.tried.push_back({anchor, partner, none, none});
}

// Tries every rule, in file order, on the pair at (s1, s2) while the three
// positions lie inside the ranking; true when one fired. kTraced: trace
// notes the pairs tried and the anchors that took over (a scan without a
// trace is compiled without a trace of it).
template <bool kTraced, class Order>
bool try_rules(const std::vector<CompiledRule>& rules, const GrafoCST& G, Order& R, ScanState& at,
               std::vector<Firing>* log, ScanTrace* trace) {
  const int32_t n = R.size();
  [[maybe_unused]] size_t from = 0;
  if constexpr (kTraced) from = trace->tried.size();
  // The pair and its links, looked up again only after a rule fired: it
  // may have moved either sentence, and the next rule looks at the pair as
  // it then stands.
  Pair pair;
  bool known = false;
  bool fired = false;
  for (size_t k = 0; k < rules.size(); ++k) {
    const CompiledRule& rule = rules[k];
    if (at.s2 >= n || at.s1 >= n || at.px >= n) break;
    if (!known) {
      pair = pair_at(G, R, at);
      known = true;
    }
    // Only linked pairs are noted: what the trace holds grows with the
    // links, whatever the rules.
    [[maybe_unused]] bool noted = false;
    if constexpr (kTraced) {
      noted = !pair.between.empty();
      if (noted) note_tried(*trace, from, R, at, k);
    }
    // A rule that names a relation fails untouched on a pair with no link
    // at all.
    if (rule.names_relation && pair.between.empty()) continue;
    [[maybe_unused]] const NodeId anchor = pair.s1;
    if (execute(rule, G, R, at, log, &pair)) {
      known = false;
      fired = true;
      if constexpr (kTraced) {
        if (noted) trace->tried.back().fired = true;
        note_after_firing(*trace, R, at, anchor);
      }
    }
  }
  if constexpr (kTraced) {
    if (fired) note_stepped_over(*trace, from, G, R, at, rules.size());
  }
  return fired;
}

void begin_anchor(ScanState& at, int32_t anchor) {
  at.s1 = anchor;
  at.px = anchor + 1;
  at.s2 = at.px;
  at.px_moved = false;
}

template <bool kTraced, class Order>
void scan_with(const std::vector<CompiledRule>& rules, const GrafoCST& G, Order& R,
               std::vector<Firing>* log, ScanTrace* trace) {
  constexpr bool kLinkedOnly = std::is_same_v<Order, LinkedOrder>;
  const int32_t n = R.size();
  ScanState at;
  while (at.s1 < n) {
    if (R.marked(at.s1)) {
      begin_anchor(at, at.s1 + 1);
      continue;
    }
    if constexpr (kTraced) trace->anchors.push_back(R.at(at.s1));
    while (at.s2 < n) {
      if constexpr (kLinkedOnly) {
        at.s2 = R.next_partner(at.s1, at.s2);
        if (at.s2 >= n) break;
      } else if (R.marked(at.s2)) {
        ++at.s2;
        continue;
      }
      [[maybe_unused]] const bool fired = try_rules<kTraced>(rules, G, R, at, log, trace);
      if constexpr (kLinkedOnly) {
        if (!fired && at.s2 < n) R.forget_partner(at.s2);
      }
      ++at.s2;
    }
    // Sentences moved up for this anchor lie between it and px; they are
    // never anchors themselves.
    begin_anchor(at, at.px_moved ? at.px : at.s1 + 1);
  }
}

// The scan of R by rules; trace, when given, receives what the scan did
// besides its firings.
template <class Order>
void scan(const std::vector<CompiledRule>& rules, const GrafoCST& G, Order& R,
          std::vector<Firing>* log, ScanTrace* trace = nullptr) {
  if (trace) {
    scan_with<true>(rules, G, R, log, trace);
  } else {
    scan_with<false>(rules, G, R, log, nullptr);
  }
}

// The relation types a linked pair must have for some rule to fire, as a
// bit per type of G: the first condition's type of every rule whose
// conditions can all hold (every rule names a relation).
[[maybe_unused]] std::vector<bool> wanted_types(const std::vector<CompiledRule>& rules,
                                                const GrafoCST& G) {
  std::vector<bool> wanted(G.type_count(), false);
  for (const CompiledRule& rule : rules) {
    const bool possible = std::all_of(rule.conditions.begin(), rule.conditions.end(),
                                      [](const Condition& c) { return c.possible; });
    if (possible && !rule.conditions.empty()) wanted[rule.conditions.front().type] = true;
  }
  return wanted;
}

std::vector<CompiledRule> compile_all(const Operator_CST& OP, const GrafoCST& G) {
  std::vector<CompiledRule> rules;
  rules.reserve(OP.rules.size());
  for (size_t k = 0; k < OP.rules.size(); ++k) rules.push_back(compile(*OP.rules[k], k, G));
  return rules;
}

}  // namespace
}  // namespace tessela::rule_scan

#endif  // TESSELA_OPERATORS_SCAN_H_
