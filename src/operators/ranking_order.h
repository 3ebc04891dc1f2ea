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
// order in chunks with their sizes summed by prefix, so that a look-up or a
// move across a long ranking costs O(log n) and a chunk's entries instead
// of every entry in between, and writes the order back when it goes.
// LinkedOrder flags in it the partners of the current anchor, the flags
// kept in step with every move, so that the next partner is found without
// looking at the entries in between.
//
// An order and its Ranking belong to one thread: nothing here locks, and
// ChunkedOrder's const calls remember, in mutable members, the chunks last
// asked for. While a ChunkedOrder or LinkedOrder lives, its Ranking is read
// and changed through it alone.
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

// Bit operations on the 64-bit words that hold a bit per entry of a chunk.
namespace order_bits {

// Bits from..to (both included) of a word.
inline uint64_t range(uint32_t from, uint32_t to) {
  const uint64_t upto = to == 63 ? ~uint64_t{0} : (uint64_t{1} << (to + 1)) - 1;
  return upto & (~uint64_t{0} << from);
}
inline uint64_t below(uint32_t k) { return k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1; }
inline bool bit(uint64_t word, uint32_t k) { return (word >> k) & 1; }
// The word with a bit inserted at k, the bits from k on one place up (the
// top bit is lost).
inline uint64_t inserted(uint64_t word, uint32_t k, bool value) {
  const uint64_t low = below(k);
  return (word & low) | ((word & ~low) << 1) | (uint64_t{value} << k);
}
// The word without its bit k, the bits above one place down.
inline uint64_t erased(uint64_t word, uint32_t k) {
  const uint64_t low = below(k);
  return (word & low) | ((word >> 1) & ~low);
}

}  // namespace order_bits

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

// Sums of a sequence of counts by prefix, each question and change in
// O(log n) (a Fenwick tree): the sizes of the chunks of a ChunkedOrder in
// their order, and how many flagged entries each chunk holds.
class PrefixSums {
 public:
  // The sums of counts, made in O(n).
  void assign(const std::vector<uint32_t>& counts);
  size_t size() const { return tree_.size() - 1; }
  // Count i (from 0) grows by delta (negative to shrink it).
  void add(size_t i, int32_t delta) {
    for (size_t k = i + 1; k < tree_.size(); k += k & (~k + 1)) {
      tree_[k] += static_cast<uint32_t>(delta);
    }
  }
  // The sum of counts 0..i-1.
  uint32_t before(size_t i) const {
    uint32_t sum = 0;
    for (size_t k = i; k > 0; k -= k & (~k + 1)) sum += tree_[k];
    return sum;
  }
  uint32_t total() const { return before(size()); }
  // The first i whose count makes the sum pass target (before(i) <= target
  // < before(i + 1)), with before(i) in *sum_before; size() when the total
  // does not pass it.
  size_t find(uint32_t target, uint32_t* sum_before) const {
    size_t at = 0;
    uint32_t sum = 0;
    for (size_t step = top_; step > 0; step >>= 1) {
      if (at + step < tree_.size() && sum + tree_[at + step] <= target) {
        at += step;
        sum += tree_[at];
      }
    }
    *sum_before = sum;
    return at;
  }

 private:
  std::vector<uint32_t> tree_ = std::vector<uint32_t>(1, 0);  // from 1; [0] unused
  size_t top_ = 0;  // the highest power of two not above size()
};

// A set of numbers below a bound, as bits with a summary bit for each word:
// the member at or after a number is found in a few word reads. The ranks
// of the chunks of a ChunkedOrder that hold a flagged entry.
class RankSet {
 public:
  static constexpr size_t kNone = SIZE_MAX;
  // Empty, for numbers below n.
  void reset(size_t n) {
    words_.assign((n + 63) / 64, 0);
    summary_.assign((words_.size() + 63) / 64, 0);
  }
  void assign(size_t k, bool member) {
    uint64_t& word = words_[k / 64];
    const uint64_t bit = uint64_t{1} << (k % 64);
    word = member ? word | bit : word & ~bit;
    const size_t w = k / 64;
    const uint64_t summary_bit = uint64_t{1} << (w % 64);
    summary_[w / 64] = word != 0 ? summary_[w / 64] | summary_bit : summary_[w / 64] & ~summary_bit;
  }
  // Exactly the numbers below n for which member(k) holds.
  template <class Member>
  void assign_all(size_t n, Member member) {
    reset(n);
    for (size_t k = 0; k < n; ++k) {
      if (member(k)) words_[k / 64] |= uint64_t{1} << (k % 64);
    }
    for (size_t w = 0; w < words_.size(); ++w) {
      if (words_[w] != 0) summary_[w / 64] |= uint64_t{1} << (w % 64);
    }
  }
  // The first member at or after from, or kNone.
  size_t next(size_t from) const {
    size_t w = from / 64;
    if (w >= words_.size()) return kNone;
    const uint64_t here = words_[w] & (~uint64_t{0} << (from % 64));
    if (here != 0) return w * 64 + static_cast<size_t>(std::countr_zero(here));
    // The next word with a member, from the summary.
    ++w;
    size_t s = w / 64;
    if (s >= summary_.size()) return kNone;
    uint64_t bits = summary_[s] & (~uint64_t{0} << (w % 64));
    while (bits == 0) {
      if (++s >= summary_.size()) return kNone;
      bits = summary_[s];
    }
    w = s * 64 + static_cast<size_t>(std::countr_zero(bits));
    return w * 64 + static_cast<size_t>(std::countr_zero(words_[w]));
  }

 private:
  std::vector<uint64_t> words_;
  std::vector<uint64_t> summary_;  // bit w: words_[w] is not 0
};

// The same order held as a shallow tree: entries in chunks of at most 64,
// chunks in groups of at most 64, and the sizes of the groups summed by
// prefix. Finding the entry at a position, or the position of a node,
// costs O(log n) plus a look over one group's chunk sizes; moving an entry
// up across any distance shifts the entries of one or two chunks. A chunk
// that fills up gives some of its entries to a neighbour of its group that
// has room, or else is split in two within its group; only a group that
// fills up is split among the groups, which makes the groups' sums afresh
// (a few steps per group, once for every few thousand moves).
//
// The order also keeps a set of flagged entries: a bit per entry of each
// chunk, moved along with its entry, a bit per chunk of each group that
// holds one, and a bit per group. The first flagged entry at or after a
// position is found from them without looking at the entries between:
// LinkedOrder flags the partners of the current anchor.
//
// node_count: the graph's, above every node of the ranking. A node that is
// not in the ranking is never flagged.
class ChunkedOrder {
 public:
  ChunkedOrder(Ranking& r, size_t node_count);
  ChunkedOrder(const ChunkedOrder&) = delete;
  ChunkedOrder& operator=(const ChunkedOrder&) = delete;
  // Writes the order back into the ranking.
  ~ChunkedOrder();

  int32_t size() const { return static_cast<int32_t>(r_.size()); }
  NodeId at(int32_t pos) const {
    const Span s = locate(static_cast<uint32_t>(pos));
    return chunks_[s.chunk].entries[static_cast<uint32_t>(pos) - s.start];
  }
  bool marked(int32_t pos) const {
    const Span s = locate(static_cast<uint32_t>(pos));
    return order_bits::bit(bits_[s.chunk].marks, static_cast<uint32_t>(pos) - s.start);
  }
  // A mark belongs to the node: the ranking keeps it whatever its order. A
  // marked entry loses its flag.
  void mark(int32_t pos);
  // Where node id stands; id must be in the ranking.
  int32_t position(NodeId id) const {
    return static_cast<int32_t>(chunk_start(place_[id] >> kOffsetBits) +
                                (place_[id] & kOffsetMask));
  }

  void move_up(int32_t w, int32_t px);
  void exchange(int32_t i, int32_t j);

  // Flags node id, or takes its flag away; nothing for a node that is not
  // in the ranking, and no flag for a marked one.
  void set_flag(NodeId id, bool value);
  // The first position at or after from that holds a flagged entry, or
  // size().
  int32_t next_flagged(int32_t from) const;

 private:
  static constexpr uint32_t kWide = 64;    // entries of a chunk, chunks of a group: a bit each
  static constexpr uint32_t kFilled = 48;  // entries of each chunk, chunks of each group, at first
  static constexpr uint32_t kNotRanked = UINT32_MAX;

  struct Chunk {
    uint32_t size = 0;
    NodeId entries[kWide];
  };
  // Where a chunk stands: its group, and its slot there.
  struct Where {
    uint32_t group = 0, slot = 0;
  };
  // Bit k of each: the entry at offset k of a chunk is flagged, is marked.
  // Apart from the entries, in a table small enough to stay in the cache
  // while the links of an anchor flag its partners all over the ranking.
  struct Bits {
    uint64_t flags = 0, marks = 0;
    template <class F>
    void change(F f) {
      flags = f(flags);
      marks = f(marks);
    }
  };
  struct Group {
    uint32_t count = 0;    // chunks
    uint64_t flagged = 0;  // bit k: the chunk at slot k holds a flagged entry
    uint32_t chunk[kWide];
    uint32_t size[kWide];  // of each chunk, kept here for the look over them
  };
  // A chunk as found for a position: the positions it holds, start..end-1,
  // and where it stands (the group's rank among the groups, its slot).
  struct Span {
    uint32_t chunk = 0, rank = 0, slot = 0, start = 0, end = 0;
    uint64_t key() const { return uint64_t{rank} << 32 | slot; }
  };

  Span locate(uint32_t pos) const {
    // The scan asks for a few positions over and over (the anchor's, the
    // partner's, the next partner's) until the next move.
    ++clock_;
    for (size_t k = 0; k < kRecent; ++k) {
      if (pos >= recent_[k].start && pos < recent_[k].end) {
        used_[k] = clock_;
        return recent_[k];
      }
    }
    return find_span(pos);
  }
  Span find_span(uint32_t pos) const;
  // The chunk at slot of the group at rank, whose group starts at group_start.
  Span span_at(uint32_t rank, uint32_t slot, uint32_t group_start) const;
  uint32_t chunk_start(uint32_t chunk) const;
  void remember(const Span& s) const;
  void forget_spans() const {
    for (Span& s : recent_) s = Span();
  }
  // The spans remembered after an entry moved from the chunk of `from` up
  // to that of `to`.
  void shift_spans(const Span& to, const Span& from) const;

  void renumber(uint32_t chunk, uint32_t from, uint32_t to);
  void resize(uint32_t chunk, int32_t delta);
  void note_flags(uint32_t chunk);
  void erase(uint32_t chunk, uint32_t offset);
  void insert(uint32_t chunk, uint32_t offset, NodeId id, bool flagged, bool marked);
  void overflow(uint32_t chunk);
  void give_to_next(uint32_t chunk, uint32_t count);
  void give_to_previous(uint32_t chunk, uint32_t count);
  void split_chunk(uint32_t chunk);
  void split_group(uint32_t group);
  void sum_groups();

  Ranking& r_;  // its marks are used as they are; its order is written back at the end
  std::vector<Chunk> chunks_;      // by chunk number, in the order they were made
  std::vector<Bits> bits_;         // by chunk number
  std::vector<Where> where_;       // by chunk number
  std::vector<Group> groups_;      // by group number, likewise
  std::vector<uint32_t> order_;    // the group numbers in ranking order
  std::vector<uint32_t> rank_of_;  // group number -> its index in order_
  std::vector<uint32_t> totals_;   // of each group by number
  PrefixSums sizes_;               // the groups' totals, by rank
  RankSet flagged_groups_;         // the ranks of the groups with a flagged entry
  std::vector<uint32_t> counts_;   // room for the totals when they are summed afresh
  // By node: its chunk, then its offset there in the low bits; one word,
  // so that finding a node costs one look-up in memory, not two. Chunk
  // numbers stay below 2^26 for any ranking of fewer than a billion entries.
  std::vector<uint32_t> place_;
  static constexpr uint32_t kOffsetBits = 6, kOffsetMask = (1u << kOffsetBits) - 1;
  static uint32_t place(uint32_t chunk, uint32_t offset) { return chunk << kOffsetBits | offset; }
  static constexpr size_t kRecent = 4;
  mutable Span recent_[kRecent];
  mutable uint64_t used_[kRecent] = {};  // when each was last found
  mutable uint64_t clock_ = 0;
};

// The order of the scan over linked pairs: the chunked order, with the
// partners of the current anchor flagged, the flags moving along with
// every move. G must outlive the order; its links are not to change while
// it lives.
class LinkedOrder {
 public:
  // wanted: the relation types a partner must be linked by, as a bit per
  // type; empty for every type. A pair linked by no type a rule names
  // cannot make a rule fire, and is not visited.
  LinkedOrder(const GrafoCST& G, Ranking& R, const std::vector<bool>& wanted = {})
      : graph_(G), order_(R, G.node_count()), wanted_(wanted.begin(), wanted.end()) {}

  int32_t size() const { return order_.size(); }
  NodeId at(int32_t pos) const { return order_.at(pos); }
  bool marked(int32_t pos) const { return order_.marked(pos); }
  // A removed entry is no one's partner any more (the order takes its flag).
  void mark(int32_t pos) { order_.mark(pos); }
  void move_up(int32_t w, int32_t px) { order_.move_up(w, px); }
  void exchange(int32_t i, int32_t j) { order_.exchange(i, j); }

  // The partner at pos has been tried with every rule and none held: for
  // this anchor it never will, since whether a rule holds depends on the
  // two sentences alone, so the scan passes it over from now on (the
  // plain scan comes back to it after each move up).
  void forget_partner(int32_t pos) { order_.set_flag(order_.at(pos), false); }

  // The first position at or after from that holds an unmarked partner of
  // the node at pos_s1 (linked to it by a wanted type), or size() (also
  // when pos_s1 is past the end). The partners are flagged from the
  // anchor's links when it becomes the anchor, so that the cost follows
  // its links, not the ranking.
  int32_t next_partner(int32_t pos_s1, int32_t from) {
    const int32_t n = size();
    if (pos_s1 >= n) return n;  // the rules have removed every anchor left
    if (follow_anchor(at(pos_s1))) fetch_ahead(pos_s1, n);
    return order_.next_flagged(std::max(from, 0));
  }

 private:
  // True when the anchor is a new one.
  bool follow_anchor(NodeId anchor) {
    if (anchor == anchor_) return false;
    if (anchor_ != kNoNode) flag_partners(anchor_, false);
    anchor_ = anchor;
    flag_partners(anchor_, true);
    return true;
  }
  // The anchors after the one at pos are likely the next two entries: on a
  // large cluster their links lie anywhere in memory, so they are fetched
  // while this anchor's partners are tried, in two steps (where the links
  // begin, then the links).
  void fetch_ahead(int32_t pos, int32_t n) {
    if (pos + 1 < n) graph_.prefetch_links(at(pos + 1));
    if (pos + 2 < n) graph_.prefetch_link_start(at(pos + 2));
  }
  void flag_partners(NodeId node, bool value);
  bool wanted(RelationType type) const {
    return wanted_.empty() || (type < wanted_.size() && wanted_[type]);
  }

  const GrafoCST& graph_;
  ChunkedOrder order_;
  std::vector<uint8_t> wanted_;  // by type; bytes, which are read faster than bits
  NodeId anchor_ = kNoNode;
};

// --- Definitions ----------------------------------------------------------
//
// Here rather than in a source file of their own: the scan calls them for
// every pair it visits, and calls out of line make the scan over linked
// pairs do some 6% more work (operators_bench, instructions counted).

// --- PrefixSums -------------------------------------------------------------

inline void PrefixSums::assign(const std::vector<uint32_t>& counts) {
  tree_.assign(counts.size() + 1, 0);
  for (size_t i = 0; i < counts.size(); ++i) {
    tree_[i + 1] += counts[i];
    const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (parent < tree_.size()) tree_[parent] += tree_[i + 1];
  }
  top_ = counts.empty() ? 0 : std::bit_floor(counts.size());
}

// --- ChunkedOrder -----------------------------------------------------------

inline ChunkedOrder::ChunkedOrder(Ranking& r, size_t node_count)
    : r_(r), place_(node_count, kNotRanked) {
  const size_t n = r.size();
  chunks_.resize((n + kFilled - 1) / kFilled);
  bits_.resize(chunks_.size());
  where_.resize(chunks_.size());
  groups_.resize((chunks_.size() + kFilled - 1) / kFilled);
  totals_.assign(groups_.size(), 0);
  for (uint32_t c = 0; c < chunks_.size(); ++c) {
    Chunk& chunk = chunks_[c];
    const size_t first = size_t{c} * kFilled;
    chunk.size = static_cast<uint32_t>(std::min<size_t>(kFilled, n - first));
    std::copy_n(r.entries.begin() + static_cast<long>(first), chunk.size, chunk.entries);
    renumber(c, 0, chunk.size);
    for (uint32_t k = 0; k < chunk.size; ++k) {
      if (r.node_marked(chunk.entries[k])) bits_[c].marks |= uint64_t{1} << k;
    }
    Where& w = where_[c];
    w.group = c / kFilled;
    Group& g = groups_[w.group];
    w.slot = g.count++;
    g.chunk[w.slot] = c;
    g.size[w.slot] = chunk.size;
    totals_[w.group] += chunk.size;
  }
  for (uint32_t k = 0; k < groups_.size(); ++k) {
    order_.push_back(k);
    rank_of_.push_back(k);
  }
  sum_groups();
}

inline ChunkedOrder::~ChunkedOrder() {
  size_t k = 0;
  for (uint32_t g : order_) {
    for (uint32_t slot = 0; slot < groups_[g].count; ++slot) {
      const Chunk& c = chunks_[groups_[g].chunk[slot]];
      std::copy_n(c.entries, c.size, r_.entries.begin() + static_cast<long>(k));
      k += c.size;
    }
  }
}

inline ChunkedOrder::Span ChunkedOrder::find_span(uint32_t pos) const {
  uint32_t start = 0;
  const uint32_t rank = static_cast<uint32_t>(sizes_.find(pos, &start));
  const Group& g = groups_[order_[rank]];
  uint32_t slot = 0;
  // Empty chunks are passed over: they hold no position.
  while (start + g.size[slot] <= pos) start += g.size[slot++];
  const Span s{g.chunk[slot], rank, slot, start, start + g.size[slot]};
  remember(s);
  return s;
}

inline ChunkedOrder::Span ChunkedOrder::span_at(uint32_t rank, uint32_t slot,
                                                uint32_t group_start) const {
  const Group& g = groups_[order_[rank]];
  uint32_t start = group_start;
  for (uint32_t k = 0; k < slot; ++k) start += g.size[k];
  const Span s{g.chunk[slot], rank, slot, start, start + g.size[slot]};
  remember(s);
  return s;
}

inline uint32_t ChunkedOrder::chunk_start(uint32_t chunk) const {
  const Where& c = where_[chunk];
  const Group& g = groups_[c.group];
  uint32_t start = sizes_.before(rank_of_[c.group]);
  for (uint32_t k = 0; k < c.slot; ++k) start += g.size[k];
  return start;
}

// In place of the one found longest ago.
inline void ChunkedOrder::remember(const Span& s) const {
  size_t oldest = 0;
  for (size_t k = 1; k < kRecent; ++k) {
    if (used_[k] < used_[oldest]) oldest = k;
  }
  recent_[oldest] = s;
  used_[oldest] = ++clock_;
}

inline void ChunkedOrder::shift_spans(const Span& to, const Span& from) const {
  for (Span& s : recent_) {
    if (s.end == 0 || s.key() < to.key() || s.key() > from.key()) continue;
    if (s.chunk != to.chunk) ++s.start;
    if (s.chunk != from.chunk) ++s.end;
  }
}

inline void ChunkedOrder::renumber(uint32_t chunk, uint32_t from, uint32_t to) {
  const Chunk& c = chunks_[chunk];
  for (uint32_t k = from; k < to; ++k) {
    place_[c.entries[k]] = place(chunk, k);
  }
}

// The chunk's size, its group's copy of it and the group's total, which
// the sums follow.
inline void ChunkedOrder::resize(uint32_t chunk, int32_t delta) {
  Chunk& c = chunks_[chunk];
  const Where& w = where_[chunk];
  c.size = static_cast<uint32_t>(static_cast<int32_t>(c.size) + delta);
  groups_[w.group].size[w.slot] = c.size;
  totals_[w.group] = static_cast<uint32_t>(static_cast<int32_t>(totals_[w.group]) + delta);
  sizes_.add(rank_of_[w.group], delta);
}

// Whether the chunk, and its group, hold a flagged entry.
inline void ChunkedOrder::note_flags(uint32_t chunk) {
  const Where& c = where_[chunk];
  Group& g = groups_[c.group];
  const uint64_t bit = uint64_t{1} << c.slot;
  g.flagged = bits_[chunk].flags != 0 ? g.flagged | bit : g.flagged & ~bit;
  flagged_groups_.assign(rank_of_[c.group], g.flagged != 0);
}

inline void ChunkedOrder::erase(uint32_t chunk, uint32_t offset) {
  Chunk& c = chunks_[chunk];
  std::copy(c.entries + offset + 1, c.entries + c.size, c.entries + offset);
  bits_[chunk].change([offset](uint64_t w) { return order_bits::erased(w, offset); });
  resize(chunk, -1);
  renumber(chunk, offset, c.size);
}

inline void ChunkedOrder::insert(uint32_t chunk, uint32_t offset, NodeId id, bool flagged,
                                 bool marked) {
  Chunk& c = chunks_[chunk];
  std::copy_backward(c.entries + offset, c.entries + c.size, c.entries + c.size + 1);
  c.entries[offset] = id;
  Bits& b = bits_[chunk];
  b.flags = order_bits::inserted(b.flags, offset, flagged);
  b.marks = order_bits::inserted(b.marks, offset, marked);
  resize(chunk, 1);
  renumber(chunk, offset, c.size);
}

inline void ChunkedOrder::move_up(int32_t w, int32_t px) {
  const Span sw = locate(static_cast<uint32_t>(w));
  const Span sp = locate(static_cast<uint32_t>(px));
  const uint32_t ow = static_cast<uint32_t>(w) - sw.start;
  const uint32_t op = static_cast<uint32_t>(px) - sp.start;
  if (sw.chunk == sp.chunk) {
    Chunk& c = chunks_[sw.chunk];
    const NodeId rising = c.entries[ow];
    std::copy_backward(c.entries + op, c.entries + ow, c.entries + ow + 1);
    c.entries[op] = rising;
    const uint64_t m = order_bits::range(op, ow);
    bits_[sw.chunk].change([=](uint64_t x) {
      const uint64_t moved = uint64_t{order_bits::bit(x, ow)} << op;
      return (x & ~m) | ((x << 1) & m & ~(uint64_t{1} << op)) | moved;
    });
    renumber(sw.chunk, op, ow + 1);
    return;
  }
  const NodeId rising = chunks_[sw.chunk].entries[ow];
  const bool flagged = order_bits::bit(bits_[sw.chunk].flags, ow);
  const bool marked = order_bits::bit(bits_[sw.chunk].marks, ow);
  erase(sw.chunk, ow);
  insert(sp.chunk, op, rising, flagged, marked);
  if (flagged) {
    note_flags(sw.chunk);
    note_flags(sp.chunk);
  }
  shift_spans(sp, sw);
  if (chunks_[sp.chunk].size == kWide) overflow(sp.chunk);
}

inline void ChunkedOrder::exchange(int32_t i, int32_t j) {
  if (i == j) return;
  const Span si = locate(static_cast<uint32_t>(i));
  const Span sj = locate(static_cast<uint32_t>(j));
  const uint32_t oi = static_cast<uint32_t>(i) - si.start;
  const uint32_t oj = static_cast<uint32_t>(j) - sj.start;
  Chunk& a = chunks_[si.chunk];
  Chunk& b = chunks_[sj.chunk];
  std::swap(a.entries[oi], b.entries[oj]);
  Bits& x = bits_[si.chunk];
  Bits& y = bits_[sj.chunk];
  const bool fi = order_bits::bit(x.flags, oi), fj = order_bits::bit(y.flags, oj);
  const bool mi = order_bits::bit(x.marks, oi), mj = order_bits::bit(y.marks, oj);
  x.flags = (x.flags & ~(uint64_t{1} << oi)) | (uint64_t{fj} << oi);
  y.flags = (y.flags & ~(uint64_t{1} << oj)) | (uint64_t{fi} << oj);
  x.marks = (x.marks & ~(uint64_t{1} << oi)) | (uint64_t{mj} << oi);
  y.marks = (y.marks & ~(uint64_t{1} << oj)) | (uint64_t{mi} << oj);
  if (fi != fj) {
    note_flags(si.chunk);
    note_flags(sj.chunk);
  }
  place_[a.entries[oi]] = place(si.chunk, oi);
  place_[b.entries[oj]] = place(sj.chunk, oj);
}

inline void ChunkedOrder::overflow(uint32_t chunk) {
  const Where& c = where_[chunk];
  const Group& g = groups_[c.group];
  const uint32_t next = c.slot + 1 < g.count ? g.size[c.slot + 1] : kWide;
  const uint32_t previous = c.slot > 0 ? g.size[c.slot - 1] : kWide;
  // Half of the room the neighbour has, at least a few entries.
  if (next <= kFilled && next <= previous) {
    give_to_next(chunk, (kWide - next) / 2);
  } else if (previous <= kFilled) {
    give_to_previous(chunk, (kWide - previous) / 2);
  } else {
    split_chunk(chunk);
  }
}

// The last count entries of the chunk go to the start of the next one of
// its group.
inline void ChunkedOrder::give_to_next(uint32_t chunk, uint32_t count) {
  Chunk& a = chunks_[chunk];
  const uint32_t to = groups_[where_[chunk].group].chunk[where_[chunk].slot + 1];
  Chunk& b = chunks_[to];
  std::copy_backward(b.entries, b.entries + b.size, b.entries + b.size + count);
  std::copy(a.entries + a.size - count, a.entries + a.size, b.entries);
  Bits& x = bits_[chunk];
  Bits& y = bits_[to];
  y.flags = (y.flags << count) | (x.flags >> (a.size - count));
  y.marks = (y.marks << count) | (x.marks >> (a.size - count));
  x.change([&](uint64_t w) { return w & order_bits::below(a.size - count); });
  resize(chunk, -static_cast<int32_t>(count));
  resize(to, static_cast<int32_t>(count));
  renumber(to, 0, b.size);
  note_flags(chunk);
  note_flags(to);
  forget_spans();
}

// The first count entries of the chunk go to the end of the previous one
// of its group.
inline void ChunkedOrder::give_to_previous(uint32_t chunk, uint32_t count) {
  Chunk& a = chunks_[chunk];
  const uint32_t to = groups_[where_[chunk].group].chunk[where_[chunk].slot - 1];
  Chunk& b = chunks_[to];
  std::copy(a.entries, a.entries + count, b.entries + b.size);
  Bits& x = bits_[chunk];
  Bits& y = bits_[to];
  y.flags |= (x.flags & order_bits::below(count)) << b.size;
  y.marks |= (x.marks & order_bits::below(count)) << b.size;
  std::copy(a.entries + count, a.entries + a.size, a.entries);
  x.change([count](uint64_t w) { return w >> count; });
  resize(chunk, -static_cast<int32_t>(count));
  resize(to, static_cast<int32_t>(count));
  renumber(to, b.size - count, b.size);
  renumber(chunk, 0, a.size);
  note_flags(chunk);
  note_flags(to);
  forget_spans();
}

// The upper half goes to a new chunk, placed right after it in its group;
// the group's total stays as it is.
inline void ChunkedOrder::split_chunk(uint32_t chunk) {
  const uint32_t made = static_cast<uint32_t>(chunks_.size());
  chunks_.emplace_back();
  bits_.emplace_back();
  Chunk& a = chunks_[chunk];
  Chunk& b = chunks_[made];
  constexpr uint32_t kHalf = kWide / 2;
  std::copy(a.entries + kHalf, a.entries + a.size, b.entries);
  b.size = a.size - kHalf;
  bits_[made].flags = bits_[chunk].flags >> kHalf;
  bits_[made].marks = bits_[chunk].marks >> kHalf;
  a.size = kHalf;
  bits_[chunk].change([](uint64_t w) { return w & order_bits::below(kHalf); });
  renumber(made, 0, b.size);
  where_.emplace_back();
  const Where wa = where_[chunk];
  Where& wb = where_[made];
  Group& g = groups_[wa.group];
  wb.group = wa.group;
  wb.slot = wa.slot + 1;
  std::copy_backward(g.chunk + wb.slot, g.chunk + g.count, g.chunk + g.count + 1);
  std::copy_backward(g.size + wb.slot, g.size + g.count, g.size + g.count + 1);
  g.chunk[wb.slot] = made;
  g.size[wa.slot] = a.size;
  g.size[wb.slot] = b.size;
  g.flagged = order_bits::inserted(g.flagged, wb.slot, false);
  ++g.count;
  for (uint32_t k = wb.slot + 1; k < g.count; ++k) where_[g.chunk[k]].slot = k;
  note_flags(chunk);
  note_flags(made);
  forget_spans();
  if (g.count == kWide) split_group(wa.group);
}

// The upper half of the group's chunks go to a new group, placed right
// after it; the groups are summed afresh.
inline void ChunkedOrder::split_group(uint32_t group) {
  const uint32_t made = static_cast<uint32_t>(groups_.size());
  groups_.emplace_back();
  totals_.push_back(0);
  Group& a = groups_[group];
  Group& b = groups_[made];
  constexpr uint32_t kHalf = kWide / 2;
  b.count = a.count - kHalf;
  std::copy(a.chunk + kHalf, a.chunk + a.count, b.chunk);
  std::copy(a.size + kHalf, a.size + a.count, b.size);
  b.flagged = a.flagged >> kHalf;
  a.flagged &= order_bits::below(kHalf);
  a.count = kHalf;
  for (uint32_t k = 0; k < b.count; ++k) {
    where_[b.chunk[k]].group = made;
    where_[b.chunk[k]].slot = k;
    totals_[made] += b.size[k];
  }
  totals_[group] -= totals_[made];
  const uint32_t rank = rank_of_[group];
  order_.insert(order_.begin() + rank + 1, made);
  rank_of_.push_back(0);
  for (uint32_t k = rank + 1; k < order_.size(); ++k) rank_of_[order_[k]] = k;
  sum_groups();
}

inline void ChunkedOrder::sum_groups() {
  counts_.resize(order_.size());
  for (size_t k = 0; k < order_.size(); ++k) counts_[k] = totals_[order_[k]];
  sizes_.assign(counts_);
  flagged_groups_.assign_all(order_.size(),
                             [this](size_t k) { return groups_[order_[k]].flagged != 0; });
  forget_spans();
}

inline void ChunkedOrder::set_flag(NodeId id, bool value) {
  const uint32_t at = place_[id];
  if (at == kNotRanked) return;
  const uint32_t chunk = at >> kOffsetBits;
  Bits& b = bits_[chunk];
  const uint64_t bit = uint64_t{1} << (at & kOffsetMask);
  if (((b.flags & bit) != 0) == value || (value && (b.marks & bit) != 0)) return;
  // A flagged entry is read when the scan reaches it.
  if (value) __builtin_prefetch(chunks_[chunk].entries + (at & kOffsetMask));
  b.flags ^= bit;
  // Only a chunk that gains its first flag or loses its last changes the
  // group's bits.
  if (b.flags == 0 || b.flags == bit) note_flags(chunk);
}

inline void ChunkedOrder::mark(int32_t pos) {
  const Span s = locate(static_cast<uint32_t>(pos));
  const uint32_t offset = static_cast<uint32_t>(pos) - s.start;
  r_.mark_node(chunks_[s.chunk].entries[offset]);
  Bits& b = bits_[s.chunk];
  b.marks |= uint64_t{1} << offset;
  if (order_bits::bit(b.flags, offset)) {
    b.flags &= ~(uint64_t{1} << offset);
    if (b.flags == 0) note_flags(s.chunk);
  }
}

inline int32_t ChunkedOrder::next_flagged(int32_t from) const {
  const uint32_t n = static_cast<uint32_t>(size());
  if (static_cast<uint32_t>(from) >= n) return static_cast<int32_t>(n);
  const Span s = locate(static_cast<uint32_t>(from));
  const uint32_t offset = static_cast<uint32_t>(from) - s.start;
  const uint64_t here = bits_[s.chunk].flags >> offset;
  if (here != 0) return from + std::countr_zero(here);
  // The first chunk after this one that holds a flagged entry, in this
  // group or a later one; the scan asks for the entry there next.
  const Group& g = groups_[order_[s.rank]];
  const uint64_t later = g.flagged & ~order_bits::below(s.slot + 1);
  Span found;
  if (later != 0) {
    const uint32_t slot = static_cast<uint32_t>(std::countr_zero(later));
    uint32_t start = s.end;
    for (uint32_t k = s.slot + 1; k < slot; ++k) start += g.size[k];
    found = Span{g.chunk[slot], s.rank, slot, start, start + g.size[slot]};
    remember(found);
  } else {
    const size_t rank = flagged_groups_.next(s.rank + 1);
    if (rank == RankSet::kNone) return static_cast<int32_t>(n);
    const uint32_t r = static_cast<uint32_t>(rank);
    found = span_at(r, static_cast<uint32_t>(std::countr_zero(groups_[order_[r]].flagged)),
                    sizes_.before(r));
  }
  return static_cast<int32_t>(found.start +
                              static_cast<uint32_t>(std::countr_zero(bits_[found.chunk].flags)));
}

// --- LinkedOrder ------------------------------------------------------------

// A node's links are grouped by partner: each partner is flagged once, for
// its first link of a wanted type.
inline void LinkedOrder::flag_partners(NodeId node, bool value) {
  NodeId done = kNoNode;
  for (const Link& link : graph_.links(node)) {
    if (link.partner == done || !wanted(link.type)) continue;
    done = link.partner;
    order_.set_flag(link.partner, value);
    if (value) graph_.prefetch_words(link.partner);
  }
}

}  // namespace tessela

#endif  // TESSELA_OPERATORS_RANKING_ORDER_H_
