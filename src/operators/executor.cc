#include "operators/executor.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

namespace tessela {

namespace {

bool inside(int32_t pos, int32_t n) { return pos >= 0 && pos < n; }

// --- Rules, with their words resolved once for the graph ------------------

enum class Comparison { kAtLeast, kAtMost, kMore, kLess, kNever };
enum class ActionKind { kMoveUp, kExchange, kRemove, kNothing };

struct Condition {
  bool possible = false;  // false: the condition can never hold
  RelationType type = 0;
  unsigned accepted = 0;  // bit r set: a link found in list r satisfies it
};

struct Action {
  ActionKind kind = ActionKind::kNothing;
  std::string word;
  // For kRemove: the target word, "1", "2" or another; no word at all
  // (the rule ran out of targets) does nothing.
  std::optional<std::string> target;
};

struct CompiledRule {
  size_t index = 0;
  bool names_relation = false;
  std::vector<Condition> conditions;
  std::vector<Comparison> comparisons;
  std::vector<Action> actions;
};

unsigned accepted_lists(const std::string& direction) {
  if (direction == "Esq") return 1u << kIncoming;
  if (direction == "Dir") return 1u << kOutgoing;
  if (direction == "None") return 1u << kIncoming | 1u << kOutgoing | 1u << kUndirected;
  return 0;
}

// "Menoreigual" and "Maioreigual" are the older spellings of the two
// inclusive words; the loader accepts them, so they mean the same here.
Comparison comparison_of(const std::string& word) {
  if (word == "MaiorIgual" || word == "Maioreigual") return Comparison::kAtLeast;
  if (word == "MenorIgual" || word == "Menoreigual") return Comparison::kAtMost;
  if (word == "Maior") return Comparison::kMore;
  if (word == "Menor") return Comparison::kLess;
  return Comparison::kNever;
}

bool holds(Comparison c, int32_t w1, int32_t w2) {
  switch (c) {
    case Comparison::kAtLeast: return w1 >= w2;
    case Comparison::kAtMost: return w1 <= w2;
    case Comparison::kMore: return w1 > w2;
    case Comparison::kLess: return w1 < w2;
    case Comparison::kNever: return false;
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
  for (const std::string& word : rule.comparisons) c.comparisons.push_back(comparison_of(word));
  for (size_t a = 0; a < rule.actions.size(); ++a) {
    Action action;
    action.word = rule.actions[a];
    if (rule.actions[a] == "SOBE") {
      action.kind = ActionKind::kMoveUp;
    } else if (rule.actions[a] == "TROCA") {
      action.kind = ActionKind::kExchange;
    } else if (rule.actions[a] == "SOME") {
      action.kind = ActionKind::kRemove;
      if (a < rule.targets.size()) action.target = rule.targets[a];
    }
    c.actions.push_back(std::move(action));
  }
  return c;
}

// --- Where each node stands, and which entries are the anchor's partners --

// A set of positions of the ranking, as bits.
class PositionBits {
 public:
  void resize(size_t n) { words_.assign((n + 63) / 64, 0); }
  void set(size_t p) { words_[p / 64] |= uint64_t{1} << (p % 64); }
  void clear(size_t p) { words_[p / 64] &= ~(uint64_t{1} << (p % 64)); }
  bool test(size_t p) const { return (words_[p / 64] >> (p % 64)) & 1; }
  void assign(size_t p, bool value) { value ? set(p) : clear(p); }

  // The first set position at or after from, or n.
  size_t next(size_t from, size_t n) const {
    if (from >= n) return n;
    size_t w = from / 64;
    uint64_t word = words_[w] & (~uint64_t{0} << (from % 64));
    for (;;) {
      if (word != 0) return std::min(n, w * 64 + static_cast<size_t>(std::countr_zero(word)));
      if (++w >= words_.size()) return n;
      word = words_[w];
    }
  }

  // The bit at w moves to px and those at px..w-1 one place up (px < w): the
  // bits follow the entries of a move up.
  void rotate_up(size_t px, size_t w) {
    const bool moved = test(w);
    const size_t lo = px / 64, hi = w / 64;
    for (size_t i = hi + 1; i-- > lo;) {
      uint64_t x = words_[i];
      uint64_t shifted = x << 1;
      if (i > lo) shifted |= words_[i - 1] >> 63;
      const size_t from_bit = i == lo ? px % 64 + 1 : 0;
      const size_t to_bit = i == hi ? w % 64 : 63;
      if (from_bit > to_bit) continue;
      const uint64_t mask = (to_bit == 63 ? ~uint64_t{0} : (uint64_t{1} << (to_bit + 1)) - 1) &
                            (~uint64_t{0} << from_bit);
      words_[i] = (x & ~mask) | (shifted & mask);
    }
    assign(px, moved);
  }

  void exchange(size_t i, size_t j) {
    const bool a = test(i), b = test(j);
    assign(i, b);
    assign(j, a);
  }

 private:
  std::vector<uint64_t> words_;
};

// The scan over linked pairs keeps, beside the ranking, where each node
// stands and the set of positions that hold a partner of the current
// anchor; every move of the ranking moves both along.
class LinkIndex {
 public:
  LinkIndex(const GrafoCST& G, const Ranking& R) : G_(G), position_(G.node_count(), -1) {
    for (size_t p = 0; p < R.size(); ++p) position_[R[p]] = static_cast<int32_t>(p);
    partners_.resize(R.size());
  }

  void moved_up(const Ranking& R, int32_t px, int32_t w) {
    for (int32_t k = px; k <= w; ++k) position_[R[static_cast<size_t>(k)]] = k;
    partners_.rotate_up(static_cast<size_t>(px), static_cast<size_t>(w));
  }

  void exchanged(const Ranking& R, int32_t i, int32_t j) {
    position_[R[static_cast<size_t>(i)]] = i;
    position_[R[static_cast<size_t>(j)]] = j;
    partners_.exchange(static_cast<size_t>(i), static_cast<size_t>(j));
  }

  // The first position at or after from that holds an unmarked partner of
  // the node at pos_s1, or n.
  int32_t next_partner(const Ranking& R, int32_t pos_s1, int32_t from) {
    const int32_t n = static_cast<int32_t>(R.size());
    if (pos_s1 >= n) return n;  // the rules have removed every anchor left
    follow_anchor(R[static_cast<size_t>(pos_s1)]);
    size_t p = static_cast<size_t>(std::max(from, 0));
    for (;;) {
      p = partners_.next(p, static_cast<size_t>(n));
      if (p >= static_cast<size_t>(n) || !R.marcada(p)) return static_cast<int32_t>(p);
      ++p;
    }
  }

 private:
  void follow_anchor(NodeId anchor) {
    if (anchor == anchor_) return;
    if (anchor_ != kNoNode) mark_partners(anchor_, false);
    anchor_ = anchor;
    mark_partners(anchor_, true);
  }

  void mark_partners(NodeId node, bool value) {
    NodeId last = kNoNode;
    for (const Link& link : G_.links(node)) {
      if (link.partner == last) continue;
      last = link.partner;
      const int32_t p = position_[link.partner];
      if (p >= 0) partners_.assign(static_cast<size_t>(p), value);
    }
  }

  const GrafoCST& G_;
  std::vector<int32_t> position_;  // node -> position; -1 when not in the ranking
  PositionBits partners_;
  NodeId anchor_ = kNoNode;
};

// --- Moves ----------------------------------------------------------------

// A rotation by one place: one move per entry, where std::rotate would swap
// each.
void rotate_entry_up(Ranking& R, int32_t w, int32_t px) {
  std::vector<NodeId>& e = R.entries;
  NodeId rising = e[static_cast<size_t>(w)];
  std::move_backward(e.begin() + px, e.begin() + w, e.begin() + w + 1);
  e[static_cast<size_t>(px)] = rising;
}

void move_up(Ranking& R, int32_t& w, int32_t& px, LinkIndex* index) {
  const int32_t n = static_cast<int32_t>(R.size());
  if (w < 0 || w >= n || px < 0) return;
  // Only reached after the anchor itself was removed while px stood on the
  // partner: moving would lose an entry, so the partner stays and the scan
  // goes on past the insertion point.
  if (px > w) {
    w = px;
    return;
  }
  if (px < w) {
    rotate_entry_up(R, w, px);
    if (index) index->moved_up(R, px, w);
  }
  ++px;
  w = px;
}

// --- One rule on one pair -------------------------------------------------

bool conditions_hold(const CompiledRule& rule, const GrafoCST& G, NodeId s1, NodeId s2) {
  if (rule.conditions.empty()) return true;
  std::span<const Link> between = G.links_between(s1, s2);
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

int32_t execute(const CompiledRule& rule, const GrafoCST& G, Ranking& R, int32_t& pos_s1,
                int32_t& pos_s2, int32_t& px, int32_t& flag, LinkIndex* index,
                std::vector<Firing>* log) {
  const int32_t n = static_cast<int32_t>(R.size());
  if (!inside(pos_s1, n) || !inside(pos_s2, n)) return 0;
  const NodeId s1 = R[static_cast<size_t>(pos_s1)];
  const NodeId s2 = R[static_cast<size_t>(pos_s2)];
  if (!conditions_hold(rule, G, s1, s2)) return 0;
  const int32_t w1 = G.node(s1).words();
  const int32_t w2 = G.node(s2).words();
  for (Comparison c : rule.comparisons) {
    if (!holds(c, w1, w2)) return 0;
  }

  Firing* firing = nullptr;
  if (log) {
    firing = &log->emplace_back();
    firing->rule = rule.index;
    firing->anchor = s1;
    firing->partner = s2;
    firing->s1_before = pos_s1;
    firing->s2_before = pos_s2;
    firing->px_before = px;
  }
  // After a TROCA the two sentences have changed places, so "1" and "2"
  // swap positions to keep naming the sentences the rule matched.
  bool exchanged = false;
  for (const Action& action : rule.actions) {
    switch (action.kind) {
      case ActionKind::kMoveUp:
        if (!inside(pos_s2, n) || !inside(px, n)) continue;
        move_up(R, pos_s2, px, index);
        flag = 1;
        if (firing) firing->actions.push_back("SOBE");
        break;
      case ActionKind::kExchange:
        if (!inside(pos_s1, n) || !inside(pos_s2, n)) continue;
        if (pos_s1 != pos_s2) {
          std::swap(R.entries[static_cast<size_t>(pos_s1)], R.entries[static_cast<size_t>(pos_s2)]);
          if (index) index->exchanged(R, pos_s1, pos_s2);
        }
        exchanged = true;
        if (firing) firing->actions.push_back("TROCA");
        break;
      case ActionKind::kRemove: {
        if (!action.target) continue;
        const std::string& target = *action.target;
        const bool first = exchanged ? target == "2" : target == "1";
        const bool second = exchanged ? target == "1" : target == "2";
        if (second && inside(pos_s2, n)) {
          R.mark(static_cast<size_t>(pos_s2));
          if (firing) firing->marked.push_back(R[static_cast<size_t>(pos_s2)]);
          if (px == pos_s2) {
            ++px;
            flag = 1;
          }
          ++pos_s2;
        } else if (first && inside(pos_s1, n)) {
          R.mark(static_cast<size_t>(pos_s1));
          if (firing) firing->marked.push_back(R[static_cast<size_t>(pos_s1)]);
          ++pos_s1;
          ++px;
          flag = 1;
        } else {
          continue;
        }
        if (firing) firing->actions.push_back("SOME " + target);
        break;
      }
      case ActionKind::kNothing:
        break;
    }
  }
  if (firing) {
    firing->s1_after = pos_s1;
    firing->s2_after = pos_s2;
    firing->px_after = px;
  }
  return 1;
}

// --- The scan -------------------------------------------------------------

void scan(const Operator_CST& OP, const GrafoCST& G, Ranking& R, bool linked_only,
          std::vector<Firing>* log) {
  const int32_t n = static_cast<int32_t>(R.size());
  if (n == 0) return;
  std::vector<CompiledRule> rules;
  rules.reserve(OP.rules.size());
  for (size_t k = 0; k < OP.rules.size(); ++k) rules.push_back(compile(*OP.rules[k], k, G));
  std::optional<LinkIndex> index;
  if (linked_only) index.emplace(G, R);
  LinkIndex* moves = index ? &*index : nullptr;

  int32_t pos_s1 = 0;
  int32_t px = 1;
  int32_t pos_s2 = 1;
  int32_t flag = 0;
  while (pos_s1 < n) {
    if (R.marcada(static_cast<size_t>(pos_s1))) {
      ++pos_s1;
      px = pos_s1 + 1;
      pos_s2 = px;
      continue;
    }
    while (pos_s2 < n) {
      if (linked_only) {
        pos_s2 = index->next_partner(R, pos_s1, pos_s2);
        if (pos_s2 >= n) break;
      } else if (R.marcada(static_cast<size_t>(pos_s2))) {
        ++pos_s2;
        continue;
      }
      for (const CompiledRule& rule : rules) {
        if (pos_s2 >= n || pos_s1 >= n || px >= n) break;
        // A rule that names a relation fails untouched on a pair with no
        // link at all; a rule that fired may have moved either sentence,
        // so the next rule looks at the pair as it now stands.
        if (rule.names_relation &&
            G.links_between(R[static_cast<size_t>(pos_s1)], R[static_cast<size_t>(pos_s2)])
                .empty()) {
          continue;
        }
        execute(rule, G, R, pos_s1, pos_s2, px, flag, moves, log);
      }
      ++pos_s2;
    }
    // Sentences moved up for this anchor lie between it and px; they are
    // never anchors themselves.
    if (flag == 1) {
      pos_s1 = px;
      flag = 0;
    } else {
      ++pos_s1;
    }
    px = pos_s1 + 1;
    pos_s2 = px;
  }
}

}  // namespace

void deslocar(Ranking& R, int32_t& /*z*/, int32_t& w, int32_t& px) { move_up(R, w, px, nullptr); }

int32_t OperatorRule::ExecuteRule(const GrafoCST& G, Ranking& VecR, int32_t& pos_s1,
                                  int32_t& pos_s2, int32_t& px, int32_t& flag) const {
  return execute(compile(*this, 0, G), G, VecR, pos_s1, pos_s2, px, flag, nullptr, nullptr);
}

void OperatorExecutor(const Operator_CST* OP, const GrafoCST& G, Ranking& VecR,
                      std::vector<Firing>* log) {
  if (OP == nullptr) return;
  const bool every_rule_names_a_relation = std::all_of(
      OP->rules.begin(), OP->rules.end(), [](const auto& r) { return !r->relations.empty(); });
  scan(*OP, G, VecR, every_rule_names_a_relation, log);
}

void run_plain_scan(const Operator_CST& OP, const GrafoCST& G, Ranking& VecR,
                    std::vector<Firing>* log) {
  scan(OP, G, VecR, false, log);
}

}  // namespace tessela
