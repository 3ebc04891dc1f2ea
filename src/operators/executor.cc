#include "operators/executor.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <type_traits>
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

// --- The order of the ranking, as the scans hold it ---------------------

// The ranking's own vector: moving an entry up shifts every entry in
// between. What one rule on one pair, and the plain scan, work on.
class VectorOrder {
 public:
  explicit VectorOrder(Ranking& r) : r_(r) {}
  int32_t size() const { return static_cast<int32_t>(r_.size()); }
  NodeId at(int32_t pos) const { return r_[static_cast<size_t>(pos)]; }
  bool marked(int32_t pos) const { return r_.marcada(static_cast<size_t>(pos)); }
  void mark(int32_t pos) { r_.mark(static_cast<size_t>(pos)); }

  // A rotation by one place: one move per entry, where std::rotate would
  // swap each.
  void move_up(int32_t w, int32_t px) {
    std::vector<NodeId>& e = r_.entries;
    NodeId rising = e[static_cast<size_t>(w)];
    std::move_backward(e.begin() + px, e.begin() + w, e.begin() + w + 1);
    e[static_cast<size_t>(px)] = rising;
  }
  void exchange(int32_t i, int32_t j) {
    std::swap(r_.entries[static_cast<size_t>(i)], r_.entries[static_cast<size_t>(j)]);
  }

 private:
  Ranking& r_;
};

// The same order held in chunks of a few hundred entries, with where each
// node stands: moving an entry up far shifts the entries of one or two
// chunks, not every entry in between, which is what a long ranking's moves
// would otherwise spend most of their time on. A chunk that has grown to
// twice its size makes the whole order be cut into chunks afresh.
class ChunkedOrder {
 public:
  ChunkedOrder(Ranking& r, size_t node_count)
      : r_(r), chunk_of_(node_count, 0), offset_(node_count, 0) {
    rebuild(r.entries);
  }
  ChunkedOrder(const ChunkedOrder&) = delete;
  ChunkedOrder& operator=(const ChunkedOrder&) = delete;
  ~ChunkedOrder() { r_.entries = flatten(); }

  int32_t size() const { return static_cast<int32_t>(size_); }
  NodeId at(int32_t pos) const {
    const size_t c = chunk_at(static_cast<size_t>(pos));
    return chunks_[c][static_cast<size_t>(pos) - starts_[c]];
  }
  bool marked(int32_t pos) const { return r_.node_marked(at(pos)); }
  // A mark belongs to the node: the ranking keeps it whatever its order.
  void mark(int32_t pos) { r_.mark_node(at(pos)); }
  int32_t position(NodeId id) const {
    return static_cast<int32_t>(starts_[chunk_of_[id]] + offset_[id]);
  }

  void move_up(int32_t w, int32_t px) {
    const size_t cw = chunk_at(static_cast<size_t>(w));
    const size_t cp = chunk_at(static_cast<size_t>(px));
    const size_t ow = static_cast<size_t>(w) - starts_[cw];
    const size_t op = static_cast<size_t>(px) - starts_[cp];
    if (cw == cp) {
      std::vector<NodeId>& c = chunks_[cw];
      NodeId rising = c[ow];
      std::move_backward(c.begin() + static_cast<long>(op), c.begin() + static_cast<long>(ow),
                         c.begin() + static_cast<long>(ow) + 1);
      c[op] = rising;
      renumber(cw, op, ow + 1);
      return;
    }
    std::vector<NodeId>& from = chunks_[cw];
    const NodeId rising = from[ow];
    from.erase(from.begin() + static_cast<long>(ow));
    renumber(cw, ow, from.size());
    std::vector<NodeId>& to = chunks_[cp];
    to.insert(to.begin() + static_cast<long>(op), rising);
    chunk_of_[rising] = static_cast<uint32_t>(cp);
    renumber(cp, op, to.size());
    for (size_t c = cp + 1; c <= cw; ++c) ++starts_[c];
    if (to.size() >= 2 * kChunk) rebuild(flatten());
  }

  void exchange(int32_t i, int32_t j) {
    const size_t ci = chunk_at(static_cast<size_t>(i)), cj = chunk_at(static_cast<size_t>(j));
    const size_t oi = static_cast<size_t>(i) - starts_[ci];
    const size_t oj = static_cast<size_t>(j) - starts_[cj];
    std::swap(chunks_[ci][oi], chunks_[cj][oj]);
    place(chunks_[ci][oi], ci, oi);
    place(chunks_[cj][oj], cj, oj);
  }

 private:
  static constexpr size_t kChunk = 256;

  size_t chunk_at(size_t pos) const {
    // Positions are mostly asked for near the last one.
    if (pos >= starts_[last_] && pos < starts_[last_ + 1]) return last_;
    size_t c = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos) -
                                   starts_.begin()) - 1;
    // An empty chunk shares its start with the next one.
    while (c + 1 < chunks_.size() && starts_[c + 1] <= pos) ++c;
    last_ = c;
    return c;
  }

  void place(NodeId id, size_t chunk, size_t offset) {
    chunk_of_[id] = static_cast<uint32_t>(chunk);
    offset_[id] = static_cast<uint32_t>(offset);
  }

  void renumber(size_t chunk, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) offset_[chunks_[chunk][k]] = static_cast<uint32_t>(k);
  }

  std::vector<NodeId> flatten() const {
    std::vector<NodeId> all;
    all.reserve(size_);
    for (const auto& c : chunks_) all.insert(all.end(), c.begin(), c.end());
    return all;
  }

  void rebuild(const std::vector<NodeId>& all) {
    size_ = all.size();
    chunks_.clear();
    starts_.clear();
    for (size_t at = 0; at < all.size(); at += kChunk) {
      starts_.push_back(at);
      chunks_.emplace_back(all.begin() + static_cast<long>(at),
                           all.begin() + static_cast<long>(std::min(all.size(), at + kChunk)));
      for (size_t k = 0; k < chunks_.back().size(); ++k) place(chunks_.back()[k], chunks_.size() - 1, k);
    }
    if (chunks_.empty()) {
      chunks_.emplace_back();
      starts_.push_back(0);
    }
    starts_.push_back(size_);
    last_ = 0;
  }

  Ranking& r_;  // its marks are used as they are; its order is written back at the end
  std::vector<std::vector<NodeId>> chunks_;
  std::vector<size_t> starts_;  // of each chunk, and the size at the end
  std::vector<uint32_t> chunk_of_, offset_;  // by node
  size_t size_ = 0;
  mutable size_t last_ = 0;
};

// --- Which entries are the anchor's partners ------------------------------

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

// The order of the scan over linked pairs: the chunked order, and the set
// of positions that hold a partner of the current anchor, moved along with
// every move.
class LinkedOrder {
 public:
  LinkedOrder(const GrafoCST& G, Ranking& R) : G_(G), order_(R, G.node_count()) {
    partners_.resize(R.size());
  }

  int32_t size() const { return order_.size(); }
  NodeId at(int32_t pos) const { return order_.at(pos); }
  bool marked(int32_t pos) const { return order_.marked(pos); }
  void mark(int32_t pos) { order_.mark(pos); }
  void move_up(int32_t w, int32_t px) {
    order_.move_up(w, px);
    partners_.rotate_up(static_cast<size_t>(px), static_cast<size_t>(w));
  }
  void exchange(int32_t i, int32_t j) {
    order_.exchange(i, j);
    partners_.exchange(static_cast<size_t>(i), static_cast<size_t>(j));
  }

  // The partner at pos has been tried with every rule and none held: for
  // this anchor it never will, since whether a rule holds depends on the
  // two sentences alone, so the scan passes it over from now on (the
  // plain scan comes back to it after each move up).
  void forget_partner(int32_t pos) { partners_.clear(static_cast<size_t>(pos)); }

  // The first position at or after from that holds an unmarked partner of
  // the node at pos_s1, or n.
  int32_t next_partner(int32_t pos_s1, int32_t from) {
    const int32_t n = size();
    if (pos_s1 >= n) return n;  // the rules have removed every anchor left
    follow_anchor(at(pos_s1));
    size_t p = static_cast<size_t>(std::max(from, 0));
    for (;;) {
      p = partners_.next(p, static_cast<size_t>(n));
      if (p >= static_cast<size_t>(n) || !marked(static_cast<int32_t>(p))) {
        return static_cast<int32_t>(p);
      }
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
      partners_.assign(static_cast<size_t>(order_.position(link.partner)), value);
    }
  }

  const GrafoCST& G_;
  ChunkedOrder order_;
  PositionBits partners_;
  NodeId anchor_ = kNoNode;
};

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

// between, when given, holds the links of the pair as it stands.
template <class Order>
int32_t execute(const CompiledRule& rule, const GrafoCST& G, Order& R, int32_t& pos_s1,
                int32_t& pos_s2, int32_t& px, int32_t& flag, std::vector<Firing>* log,
                const std::span<const Link>* between = nullptr) {
  const int32_t n = R.size();
  if (!inside(pos_s1, n) || !inside(pos_s2, n)) return 0;
  const NodeId s1 = R.at(pos_s1);
  const NodeId s2 = R.at(pos_s2);
  if (!rule.conditions.empty() &&
      !conditions_hold(rule, between ? *between : G.links_between(s1, s2))) {
    return 0;
  }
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
        move_up(R, pos_s2, px);
        flag = 1;
        if (firing) firing->actions.push_back("SOBE");
        break;
      case ActionKind::kExchange:
        if (!inside(pos_s1, n) || !inside(pos_s2, n)) continue;
        if (pos_s1 != pos_s2) R.exchange(pos_s1, pos_s2);
        exchanged = true;
        if (firing) firing->actions.push_back("TROCA");
        break;
      case ActionKind::kRemove: {
        if (!action.target) continue;
        const std::string& target = *action.target;
        const bool first = exchanged ? target == "2" : target == "1";
        const bool second = exchanged ? target == "1" : target == "2";
        if (second && inside(pos_s2, n)) {
          R.mark(pos_s2);
          if (firing) firing->marked.push_back(R.at(pos_s2));
          if (px == pos_s2) {
            ++px;
            flag = 1;
          }
          ++pos_s2;
        } else if (first && inside(pos_s1, n)) {
          R.mark(pos_s1);
          if (firing) firing->marked.push_back(R.at(pos_s1));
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

template <class Order>
void scan(const std::vector<CompiledRule>& rules, const GrafoCST& G, Order& R,
          std::vector<Firing>* log) {
  constexpr bool kLinkedOnly = std::is_same_v<Order, LinkedOrder>;
  const int32_t n = R.size();
  int32_t pos_s1 = 0;
  int32_t px = 1;
  int32_t pos_s2 = 1;
  int32_t flag = 0;
  while (pos_s1 < n) {
    if (R.marked(pos_s1)) {
      ++pos_s1;
      px = pos_s1 + 1;
      pos_s2 = px;
      continue;
    }
    while (pos_s2 < n) {
      if constexpr (kLinkedOnly) {
        pos_s2 = R.next_partner(pos_s1, pos_s2);
        if (pos_s2 >= n) break;
      } else if (R.marked(pos_s2)) {
        ++pos_s2;
        continue;
      }
      // The links of the pair, looked up again only after a rule fired: it
      // may have moved either sentence, and the next rule looks at the pair
      // as it then stands.
      std::span<const Link> between;
      bool known = false;
      bool fired = false;
      for (const CompiledRule& rule : rules) {
        if (pos_s2 >= n || pos_s1 >= n || px >= n) break;
        if (!known) {
          between = G.links_between(R.at(pos_s1), R.at(pos_s2));
          known = true;
        }
        // A rule that names a relation fails untouched on a pair with no
        // link at all.
        if (rule.names_relation && between.empty()) continue;
        if (execute(rule, G, R, pos_s1, pos_s2, px, flag, log, &between) == 1) {
          known = false;
          fired = true;
        }
      }
      if constexpr (kLinkedOnly) {
        if (!fired && pos_s2 < n) R.forget_partner(pos_s2);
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

std::vector<CompiledRule> compile_all(const Operator_CST& OP, const GrafoCST& G) {
  std::vector<CompiledRule> rules;
  rules.reserve(OP.rules.size());
  for (size_t k = 0; k < OP.rules.size(); ++k) rules.push_back(compile(*OP.rules[k], k, G));
  return rules;
}

}  // namespace

void deslocar(Ranking& R, int32_t& /*z*/, int32_t& w, int32_t& px) {
  VectorOrder order(R);
  move_up(order, w, px);
}

int32_t OperatorRule::ExecuteRule(const GrafoCST& G, Ranking& VecR, int32_t& pos_s1,
                                  int32_t& pos_s2, int32_t& px, int32_t& flag) const {
  VectorOrder order(VecR);
  return execute(compile(*this, 0, G), G, order, pos_s1, pos_s2, px, flag, nullptr);
}

void OperatorExecutor(const Operator_CST* OP, const GrafoCST& G, Ranking& VecR,
                      std::vector<Firing>* log) {
  if (OP == nullptr || VecR.empty()) return;
  const bool every_rule_names_a_relation = std::all_of(
      OP->rules.begin(), OP->rules.end(), [](const auto& r) { return !r->relations.empty(); });
  const std::vector<CompiledRule> rules = compile_all(*OP, G);
  if (every_rule_names_a_relation) {
    LinkedOrder order(G, VecR);
    scan(rules, G, order, log);
  } else {
    VectorOrder order(VecR);
    scan(rules, G, order, log);
  }
}

void run_plain_scan(const Operator_CST& OP, const GrafoCST& G, Ranking& VecR,
                    std::vector<Firing>* log) {
  if (VecR.empty()) return;
  VectorOrder order(VecR);
  scan(compile_all(OP, G), G, order, log);
}

}  // namespace tessela
