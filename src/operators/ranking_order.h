// The order of a ranking as the operator scans hold it while they run.
//
// Each order is a view of one Ranking with the same few calls, which the
// scan is written against (a template over the order):
//   size(), at(pos), marked(pos), mark(pos), move_up(w, px), exchange(i, j)
// where move_up(w, px), px < w, takes the entry at w to px and shifts
// px..w-1 down one place. Positions are from 0; every call requires its
// positions to lie inside the ranking.
//
// VectorOrder works on the ranking's own vector. ChunkedOrder holds the
// order in chunks, so that a move across a long ranking costs a chunk's
// entries instead of every entry in between, and writes the order back
// when it goes. LinkedOrder adds to it the set of positions that hold a
// partner of the current anchor, kept in step with every move.
//
// An order and its Ranking belong to one thread: nothing here locks, and
// ChunkedOrder's const at() and marked() remember, in a mutable member,
// the chunk last asked for. While a ChunkedOrder or LinkedOrder lives, its
// Ranking is read and changed through it alone.
#ifndef TESSELA_OPERATORS_RANKING_ORDER_H_
#define TESSELA_OPERATORS_RANKING_ORDER_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graph/graph.h"

namespace tessela {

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
// node_count: the graph's, above every node of the ranking.
class ChunkedOrder {
 public:
  ChunkedOrder(Ranking& r, size_t node_count);
  ChunkedOrder(const ChunkedOrder&) = delete;
  ChunkedOrder& operator=(const ChunkedOrder&) = delete;
  // Writes the order back into the ranking.
  ~ChunkedOrder();

  int32_t size() const { return static_cast<int32_t>(size_); }
  NodeId at(int32_t pos) const {
    const size_t c = chunk_at(static_cast<size_t>(pos));
    return chunks_[c][static_cast<size_t>(pos) - starts_[c]];
  }
  bool marked(int32_t pos) const { return r_.node_marked(at(pos)); }
  // A mark belongs to the node: the ranking keeps it whatever its order.
  void mark(int32_t pos) { r_.mark_node(at(pos)); }
  // Where node id stands; id must be in the ranking.
  int32_t position(NodeId id) const {
    return static_cast<int32_t>(starts_[chunk_of_[id]] + offset_[id]);
  }

  void move_up(int32_t w, int32_t px);
  void exchange(int32_t i, int32_t j);

 private:
  static constexpr size_t kChunk = 256;

  size_t chunk_at(size_t pos) const {
    // Positions are mostly asked for near the last one.
    if (pos >= starts_[last_] && pos < starts_[last_ + 1]) return last_;
    return find_chunk(pos);
  }
  size_t find_chunk(size_t pos) const;
  void place(NodeId id, size_t chunk, size_t offset);
  void renumber(size_t chunk, size_t from, size_t to);
  std::vector<NodeId> flatten() const;
  void rebuild(const std::vector<NodeId>& all);

  Ranking& r_;  // its marks are used as they are; its order is written back at the end
  std::vector<std::vector<NodeId>> chunks_;
  std::vector<size_t> starts_;  // of each chunk, and the size at the end
  std::vector<uint32_t> chunk_of_, offset_;  // by node
  size_t size_ = 0;
  mutable size_t last_ = 0;  // the chunk of the last position asked for
};

// A set of positions of a ranking, as bits. resize() empties it; every
// position given must be below that size.
class PositionBits {
 public:
  void resize(size_t n) { words_.assign((n + 63) / 64, 0); }
  void set(size_t p) { words_[p / 64] |= uint64_t{1} << (p % 64); }
  void clear(size_t p) { words_[p / 64] &= ~(uint64_t{1} << (p % 64)); }
  bool test(size_t p) const { return (words_[p / 64] >> (p % 64)) & 1; }
  void assign(size_t p, bool value) { value ? set(p) : clear(p); }

  // The first set position at or after from, or n (n at most the size).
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
  void rotate_up(size_t px, size_t w);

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
// every move. G must outlive the order; its links are not to change while
// it lives.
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
  // the node at pos_s1, or size() (also when pos_s1 is past the end).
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
  void mark_partners(NodeId node, bool value);

  const GrafoCST& G_;
  ChunkedOrder order_;
  PositionBits partners_;
  NodeId anchor_ = kNoNode;
};

// --- Definitions ----------------------------------------------------------
//
// Here rather than in a source file of their own: the scan calls them for
// every pair it visits, and calls out of line make the scan over linked
// pairs do some 6% more work (operators_bench, instructions counted).

// --- ChunkedOrder -----------------------------------------------------------

inline ChunkedOrder::ChunkedOrder(Ranking& r, size_t node_count)
    : r_(r), chunk_of_(node_count, 0), offset_(node_count, 0) {
  rebuild(r.entries);
}

inline ChunkedOrder::~ChunkedOrder() { r_.entries = flatten(); }

inline void ChunkedOrder::move_up(int32_t w, int32_t px) {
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

inline void ChunkedOrder::exchange(int32_t i, int32_t j) {
  const size_t ci = chunk_at(static_cast<size_t>(i)), cj = chunk_at(static_cast<size_t>(j));
  const size_t oi = static_cast<size_t>(i) - starts_[ci];
  const size_t oj = static_cast<size_t>(j) - starts_[cj];
  std::swap(chunks_[ci][oi], chunks_[cj][oj]);
  place(chunks_[ci][oi], ci, oi);
  place(chunks_[cj][oj], cj, oj);
}

inline size_t ChunkedOrder::find_chunk(size_t pos) const {
  size_t c = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos) -
                                 starts_.begin()) - 1;
  // An empty chunk shares its start with the next one.
  while (c + 1 < chunks_.size() && starts_[c + 1] <= pos) ++c;
  last_ = c;
  return c;
}

inline void ChunkedOrder::place(NodeId id, size_t chunk, size_t offset) {
  chunk_of_[id] = static_cast<uint32_t>(chunk);
  offset_[id] = static_cast<uint32_t>(offset);
}

inline void ChunkedOrder::renumber(size_t chunk, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k) offset_[chunks_[chunk][k]] = static_cast<uint32_t>(k);
}

inline std::vector<NodeId> ChunkedOrder::flatten() const {
  std::vector<NodeId> all;
  all.reserve(size_);
  for (const auto& c : chunks_) all.insert(all.end(), c.begin(), c.end());
  return all;
}

inline void ChunkedOrder::rebuild(const std::vector<NodeId>& all) {
  size_ = all.size();
  chunks_.clear();
  starts_.clear();
  for (size_t at = 0; at < all.size(); at += kChunk) {
    starts_.push_back(at);
    chunks_.emplace_back(all.begin() + static_cast<long>(at),
                         all.begin() + static_cast<long>(std::min(all.size(), at + kChunk)));
    const size_t chunk = chunks_.size() - 1;
    for (size_t k = 0; k < chunks_.back().size(); ++k) place(chunks_.back()[k], chunk, k);
  }
  if (chunks_.empty()) {
    chunks_.emplace_back();
    starts_.push_back(0);
  }
  starts_.push_back(size_);
  last_ = 0;
}

// --- PositionBits -----------------------------------------------------------

inline void PositionBits::rotate_up(size_t px, size_t w) {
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

// --- LinkedOrder ------------------------------------------------------------

inline void LinkedOrder::mark_partners(NodeId node, bool value) {
  NodeId last = kNoNode;
  for (const Link& link : G_.links(node)) {
    if (link.partner == last) continue;
    last = link.partner;
    partners_.assign(static_cast<size_t>(order_.position(link.partner)), value);
  }
}

}  // namespace tessela

#endif  // TESSELA_OPERATORS_RANKING_ORDER_H_
