#include "operators/ranking_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graph/graph.h"

namespace {

using namespace tessela;

// A ranking of n nodes 0..n-1 in a shuffled order.
Ranking shuffled(size_t n, std::mt19937& rng) {
  std::vector<NodeId> order(n);
  std::iota(order.begin(), order.end(), NodeId{0});
  std::shuffle(order.begin(), order.end(), rng);
  return Ranking(order, n);
}

// A position in 0..n-1.
int32_t any(std::mt19937& rng, int32_t n) { return static_cast<int32_t>(rng() % n); }

// The model every order must agree with: the plain vector.
void expect_same(const ChunkedOrder& chunked, const Ranking& model) {
  ASSERT_EQ(chunked.size(), static_cast<int32_t>(model.size()));
  for (int32_t pos = 0; pos < chunked.size(); ++pos) {
    const NodeId id = model[static_cast<size_t>(pos)];
    ASSERT_EQ(chunked.at(pos), id) << "at " << pos;
    ASSERT_EQ(chunked.position(id), pos) << "node " << id;
    ASSERT_EQ(chunked.marked(pos), model.marcada(static_cast<size_t>(pos))) << "at " << pos;
  }
}

TEST(VectorOrder, MoveUpRotatesTheEntriesBetween) {
  Ranking r({0, 1, 2, 3, 4}, 5);
  r.mark(3);  // node 3
  VectorOrder order(r);
  order.move_up(3, 1);
  EXPECT_EQ(r.entries, (std::vector<NodeId>{0, 3, 1, 2, 4}));
  EXPECT_TRUE(order.marked(1));  // the mark goes with its node
  order.exchange(0, 4);
  EXPECT_EQ(r.entries, (std::vector<NodeId>{4, 3, 1, 2, 0}));
}

// The model every order must agree with: the plain vector, and the nodes
// flagged.
void expect_same(const ChunkedOrder& chunked, const Ranking& model,
                 const std::vector<bool>& flagged) {
  expect_same(chunked, model);
  const int32_t n = chunked.size();
  int32_t next = n;
  for (int32_t pos = n; pos-- > 0;) {
    if (flagged[model[static_cast<size_t>(pos)]]) next = pos;
    ASSERT_EQ(chunked.next_flagged(pos), next) << "from " << pos;
  }
  ASSERT_EQ(chunked.next_flagged(n), n);
}

// Long rankings, moves far and near, so that entries cross chunks, chunks
// empty, fill up and split; some moves go to an insertion point that moves
// on one place each time, as a hub's partners do. After every step each
// position and each node's position agree with the vector, and so does
// the first flagged entry from any position; the ranking holds the same
// order when the chunked one goes.
TEST(ChunkedOrder, AgreesWithTheVectorThroughEveryMove) {
  std::mt19937 rng(4242);
  for (size_t n : {1u, 2u, 47u, 48u, 49u, 64u, 65u, 255u, 1500u, 5000u}) {
    SCOPED_TRACE(n);
    Ranking held = shuffled(n, rng);
    Ranking model = held;
    std::vector<bool> flagged(n, false);
    {
      ChunkedOrder chunked(held, n);
      VectorOrder plain(model);
      const int32_t size = static_cast<int32_t>(n);
      int32_t insertion = 1;
      for (int step = 0; step < 4000; ++step) {
        const int32_t w = any(rng, size);
        switch (rng() % 7) {
          case 0:
          case 1: {
            // Mostly into the same few places, or to the insertion point.
            int32_t px = rng() % 2 ? std::min(w, 3) : any(rng, w + 1);
            if (rng() % 2 && insertion < w) px = insertion++;
            if (px < w) {
              chunked.move_up(w, px);
              plain.move_up(w, px);
            }
            break;
          }
          case 2: {
            const int32_t px = w > 0 ? w - 1 : 0;
            if (px < w) {
              chunked.move_up(w, px);
              plain.move_up(w, px);
            }
            break;
          }
          case 3: {
            const int32_t j = any(rng, size);
            chunked.exchange(w, j);
            plain.exchange(w, j);
            break;
          }
          case 4:
            // A marked entry loses its flag, and is never flagged again.
            chunked.mark(w);
            plain.mark(w);
            flagged[model[static_cast<size_t>(w)]] = false;
            break;
          case 5:
          case 6: {
            const NodeId id = static_cast<NodeId>(any(rng, size));
            const bool value = rng() % 3 != 0;
            chunked.set_flag(id, value);
            flagged[id] = value && !model.node_marked(id);
            const int32_t from = any(rng, size + 1);
            int32_t expected = from;
            while (expected < size && !flagged[model[static_cast<size_t>(expected)]]) ++expected;
            ASSERT_EQ(chunked.next_flagged(from), expected) << "from " << from;
            break;
          }
        }
        if (step % 97 == 0 || n < 300) expect_same(chunked, model, flagged);
        if (HasFatalFailure()) return;
      }
      expect_same(chunked, model, flagged);
    }
    EXPECT_EQ(held.entries, model.entries);
  }
}

// A node outside the ranking is never flagged, nor is one marked before
// the order was made.
TEST(ChunkedOrder, FlagsOnlyTheUnmarkedNodesOfTheRanking) {
  Ranking r({2, 0, 1}, 4);
  r.mark(2);  // node 1
  ChunkedOrder chunked(r, 4);
  EXPECT_TRUE(chunked.marked(2));
  chunked.set_flag(3, true);
  chunked.set_flag(1, true);
  EXPECT_EQ(chunked.next_flagged(0), 3);
  chunked.set_flag(0, true);
  EXPECT_EQ(chunked.next_flagged(0), 1);
}

TEST(ChunkedOrder, AnEmptyRankingStaysEmpty) {
  Ranking r;
  {
    ChunkedOrder chunked(r, 0);
    EXPECT_EQ(chunked.size(), 0);
    EXPECT_EQ(chunked.next_flagged(0), 0);
  }
  EXPECT_TRUE(r.entries.empty());
}

// Against the sums of a plain vector, over sizes around the powers of two.
TEST(PrefixSums, AgreeWithAVector) {
  std::mt19937 rng(77);
  for (size_t n : {1u, 2u, 3u, 7u, 8u, 9u, 100u}) {
    SCOPED_TRACE(n);
    std::vector<uint32_t> model(n);
    for (uint32_t& c : model) c = rng() % 3;
    PrefixSums sums;
    sums.assign(model);
    for (int step = 0; step < 2000; ++step) {
      const size_t i = rng() % n;
      if (rng() % 2) {
        const int32_t delta = model[i] > 0 && rng() % 2 ? -1 : 1;
        sums.add(i, delta);
        model[i] = static_cast<uint32_t>(static_cast<int32_t>(model[i]) + delta);
      }
      uint32_t before = 0;
      for (size_t k = 0; k < i; ++k) before += model[k];
      ASSERT_EQ(sums.before(i), before);
      uint32_t total = 0;
      for (uint32_t c : model) total += c;
      ASSERT_EQ(sums.total(), total);
      // The first count that makes the sum pass a target.
      const uint32_t target = rng() % (total + 2);
      size_t expected = 0;
      uint32_t sum = 0;
      while (expected < n && sum + model[expected] <= target) sum += model[expected++];
      uint32_t found_before = 0;
      ASSERT_EQ(sums.find(target, &found_before), expected) << "target " << target;
      if (expected < n) {
        ASSERT_EQ(found_before, sum);
      }
    }
  }
}

// Against a vector of bools, on sizes around the words and the summary's
// words, with few members far apart.
TEST(RankSet, FindsTheNextMemberAsAVectorOfBoolsDoes) {
  std::mt19937 rng(78);
  for (size_t n : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 20000u}) {
    SCOPED_TRACE(n);
    RankSet set;
    set.reset(n);
    std::vector<bool> model(n, false);
    for (int step = 0; step < 3000; ++step) {
      const size_t k = rng() % n;
      const bool member = rng() % (n > 1000 ? 300 : 3) == 0;
      set.assign(k, member);
      model[k] = member;
      const size_t from = rng() % (n + 1);
      size_t expected = from;
      while (expected < n && !model[expected]) ++expected;
      ASSERT_EQ(set.next(from), expected < n ? expected : RankSet::kNone) << "from " << from;
    }
  }
}

// The partners the order offers for an anchor are the unmarked entries
// linked to it (by a wanted type, when the types are chosen) that have not
// been forgotten since it became the anchor, wherever the moves have taken
// them.
TEST(LinkedOrder, OffersTheAnchorsUnmarkedPartnersInOrder) {
  std::mt19937 rng(9);
  for (int round = 0; round < 30; ++round) {
    GrafoCST g(1, 5);
    const int32_t n = 2 + any(rng, 600);
    for (int32_t i = 0; i < n; ++i) g.adicionar_no(i + 1, 1, "w");
    for (int32_t k = any(rng, 4 * n); k > 0; --k) {
      // A hub at node 0, and links at random.
      const NodeId a = k % 3 == 0 ? 0 : static_cast<NodeId>(any(rng, n));
      g.adicionar_aresta(a, static_cast<NodeId>(any(rng, n)), k % 2 ? "Overlap" : "Elaboration");
    }
    Ranking r = shuffled(static_cast<size_t>(n), rng);
    // Every other round, partners by Overlap alone.
    std::vector<bool> wanted;
    if (round % 2 == 1) {
      wanted.assign(g.type_count(), false);
      if (std::optional<RelationType> overlap = g.find_type("Overlap")) wanted[*overlap] = true;
    }
    LinkedOrder order(g, r, wanted);
    std::vector<NodeId> model = r.entries;  // the order, as the linked one holds it
    std::set<NodeId> forgotten;
    NodeId anchor = kNoNode;
    for (int step = 0; step < 400; ++step) {
      const int32_t s1 = any(rng, n);
      if (model[static_cast<size_t>(s1)] != anchor) forgotten.clear();
      anchor = model[static_cast<size_t>(s1)];
      std::set<NodeId> partners;
      for (const Link& l : g.links(anchor)) {
        if (wanted.empty() || wanted[l.type]) partners.insert(l.partner);
      }
      const int32_t from = any(rng, n + 1);
      int32_t expected = from;
      while (expected < n) {
        const NodeId id = model[static_cast<size_t>(expected)];
        if (partners.count(id) && !forgotten.count(id) && !order.marked(expected)) break;
        ++expected;
      }
      ASSERT_EQ(order.next_partner(s1, from), expected) << "round " << round << ", step " << step;
      const int32_t w = any(rng, n);
      switch (rng() % 4) {
        case 0: {
          const int32_t px = any(rng, w + 1);
          if (px < w) {
            order.move_up(w, px);
            std::rotate(model.begin() + px, model.begin() + w, model.begin() + w + 1);
          }
          break;
        }
        case 1: {
          const int32_t j = any(rng, n);
          order.exchange(w, j);
          std::swap(model[static_cast<size_t>(w)], model[static_cast<size_t>(j)]);
          break;
        }
        case 2: order.mark(w); break;
        case 3:
          if (expected < n) {
            order.forget_partner(expected);
            forgotten.insert(model[static_cast<size_t>(expected)]);
          }
          break;
      }
    }
    EXPECT_EQ(order.next_partner(n, 0), n);  // past the end: no anchor left
  }
}

}  // namespace
