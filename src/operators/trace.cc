/*
 * Rebuilds, after a run, which linked pairs the operator's rules could have matched, and gives a
 * reason for each one the scan did not fully try. The rules are first reduced to sets of relation
 * types, which then filter the linked pairs of the final ranking. What is left is checked against
 * the scan's log, gathered into sets for lookup. Nothing is run again: the answer rests on before,
 * after, firings and trace all coming from the same run.
 */
#include "operators/trace.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_set>

namespace tessela {

namespace {

// The same key whichever sentence comes first: (3, 7) and (7, 3) both give 7 << 32 | 3. Keys stay
// distinct only while ids fit in 32 bits.
uint64_t pair_key(NodeId a, NodeId b) {
  const uint64_t low = std::min(a, b);
  const uint64_t high = std::max(a, b);
  return high << 32 | low;
}

// For each rule of OP that can hold on G, the relation types its
// conditions name (a rule that names a type G lacks never holds); names
// receives them as an explanation writes them, each rule's joined by
// "and", once each. every_pair: a rule has no condition.
std::vector<std::vector<RelationType>> types_of_rules(const Operator_CST& OP, const GrafoCST& G,
                                                      std::vector<std::string>& names,
                                                      bool& every_pair) {
  std::vector<std::vector<RelationType>> rules;
  every_pair = false;
  for (const auto& rule : OP.rules) {
    if (rule->relations.empty()) every_pair = true;
    std::vector<RelationType> types;
    std::string name;
    bool possible = true;
    for (const std::string& relation : rule->relations) {
      std::optional<RelationType> type = G.find_type(relation);
      if (!type) possible = false;
      // An unknown type rules the whole rule out; a type named twice is kept once.
      if (!type || std::find(types.begin(), types.end(), *type) != types.end()) continue;
      types.push_back(*type);
      name += (name.empty() ? "" : " and ") + relation;
    }
    // A rule without conditions leaves no entry here; every_pair alone stands for it.
    if (!possible || types.empty()) continue;
    // Only names drops duplicates, so its indexes need not match those of rules.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    rules.push_back(std::move(types));
  }
  return rules;
}

// Whether the pair's links hold every type of some rule.
bool some_rule_could_hold(std::span<const Link> between,
                          const std::vector<std::vector<RelationType>>& rules) {
  // Different links may supply the types: a rule naming A and B holds with one link of each.
  // Direction is not looked at.
  return std::any_of(rules.begin(), rules.end(), [&](const std::vector<RelationType>& types) {
    return std::all_of(types.begin(), types.end(), [&](RelationType t) {
      return std::any_of(between.begin(), between.end(),
                         [t](const Link& link) { return link.type == t; });
    });
  });
}

// The pairs that count, each as (higher, lower) by positions in after.
std::vector<std::pair<NodeId, NodeId>> pairs_that_count(
    const GrafoCST& G, const Ranking& before, const Ranking& after,
    const std::vector<std::vector<RelationType>>& rules, bool every_pair,
    const std::vector<int32_t>& position) {
  std::vector<std::pair<NodeId, NodeId>> pairs;
  auto counts = [&](NodeId id) {
    // Position is -1 for a node that after does not list. Only marks in before exclude a sentence,
    // so one removed by this run still counts.
    return id < position.size() && position[id] >= 0 && !before.node_marked(id);
  };
  for (size_t i = 0; i < after.size(); ++i) {
    const NodeId higher = after[i];
    if (!counts(higher)) continue;
    std::vector<NodeId> lower;
    for (const Link& link : G.links(higher)) {
      // Taking only partners further down yields each pair once, from its higher end.
      if (counts(link.partner) && position[link.partner] > position[higher]) {
        lower.push_back(link.partner);
      }
    }
    // Two links to one partner list it twice; sorting by position puts the copies side by side for
    // unique.
    std::sort(lower.begin(), lower.end(),
              [&](NodeId a, NodeId b) { return position[a] < position[b]; });
    lower.erase(std::unique(lower.begin(), lower.end()), lower.end());
    for (NodeId l : lower) {
      if (every_pair || some_rule_could_hold(G.links_between(higher, l), rules)) {
        pairs.emplace_back(higher, l);
      }
    }
  }
  return pairs;
}

}  // namespace

PairAccount pairs_never_tried(const Operator_CST& OP, const GrafoCST& G, const Ranking& before,
                              const Ranking& after, const std::vector<Firing>& firings,
                              const ScanTrace& trace) {
  PairAccount account;
  const std::vector<std::vector<RelationType>> rules =
      types_of_rules(OP, G, account.relations, account.every_pair);
  std::vector<int32_t> position(G.node_count(), -1);
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] < position.size()) position[after[i]] = static_cast<int32_t>(i);
  }
  const std::vector<std::pair<NodeId, NodeId>> pairs =
      pairs_that_count(G, before, after, rules, account.every_pair, position);
  account.pairs = pairs.size();

  const auto rule_count = static_cast<uint32_t>(OP.rules.size());
  std::unordered_set<uint64_t> tried, reached;
  for (const TriedPair& t : trace.tried) {
    const uint64_t key = pair_key(t.anchor, t.partner);
    reached.insert(key);
    // Without a firing, one visit must span all the rules: of three, visits 0 to 2 and 2 to 3 do
    // not add up to a tried pair.
    if (t.fired || (t.first_rule == 0 && t.end_rule == rule_count)) tried.insert(key);
  }
  std::unordered_set<NodeId> moved_up;
  for (const Firing& f : firings) {
    for (const ActionDone& d : f.done) {
      if (d.kind == ActionKind::kMoveUp) moved_up.insert(d.node);
    }
  }
  std::unordered_set<NodeId> took_over, replaced;
  for (const ScanTrace::AnchorChange& c : trace.anchor_changes) {
    took_over.insert(c.took_over);
    replaced.insert(c.replaced);
  }
  const std::unordered_set<NodeId> anchors(trace.anchors.begin(), trace.anchors.end());
  auto removed_here = [&](NodeId id) { return after.node_marked(id) && !before.node_marked(id); };

  for (const auto& [higher, lower] : pairs) {
    // The key ignores order, so a pair still matches its log entry if its sentences have since
    // changed places.
    const uint64_t key = pair_key(higher, lower);
    if (tried.count(key)) continue;
    NotTried reason = NotTried::kOther;
    // The order of these tests decides the reason when several apply. A key in reached but not in
    // tried had only part of the rules.
    if (reached.count(key)) {
      reason = NotTried::kSteppedOver;
    } else if (removed_here(higher) || removed_here(lower)) {
      reason = NotTried::kRemoved;
    } else if (took_over.count(higher)) {
      reason = NotTried::kAnchorTookOver;
    } else if (replaced.count(higher)) {
      reason = NotTried::kAnchorExchanged;
    } else if (moved_up.count(higher) || moved_up.count(lower)) {
      reason = NotTried::kMovedUp;
    } else if (!anchors.count(higher)) {
      reason = NotTried::kPassedOver;
    }
    account.untried.push_back({higher, lower, reason});
  }
  return account;
}

}  // namespace tessela
