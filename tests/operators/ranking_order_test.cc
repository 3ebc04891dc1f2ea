#include "operators/ranking_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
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

// Long rankings, moves far and near, so that entries cross chunks, chunks
// empty and fill to twice their size and the order is cut afresh; after
// every step each position and each node's position agree with the vector,
// and the ranking holds the same order when the chunked one goes.
TEST(ChunkedOrder, AgreesWithTheVectorThroughEveryMove) {
  std::mt19937 rng(4242);
  for (size_t n : {1u, 2u, 255u, 256u, 257u, 1500u}) {
    SCOPED_TRACE(n);
    Ranking held = shuffled(n, rng);
    Ranking model = held;
    {
      ChunkedOrder chunked(held, n);
      VectorOrder plain(model);
      const int32_t size = static_cast<int32_t>(n);
      for (int step = 0; step < 3000; ++step) {
        const int32_t w = any(rng, size);
        switch (rng() % 5) {
          case 0:
          case 1: {
            // Mostly into the same few places, as a hub's partners are.
            const int32_t px = rng() % 2 ? std::min(w, 3) : any(rng, w + 1);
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
            chunked.mark(w);
            plain.mark(w);
            break;
        }
        if (step % 97 == 0 || n < 300) expect_same(chunked, model);
        if (HasFatalFailure()) return;
      }
      expect_same(chunked, model);
    }
    EXPECT_EQ(held.entries, model.entries);
  }
}

TEST(ChunkedOrder, AnEmptyRankingStaysEmpty) {
  Ranking r;
  {
    ChunkedOrder chunked(r, 0);
    EXPECT_EQ(chunked.size(), 0);
  }
  EXPECT_TRUE(r.entries.empty());
}

// Against a vector of bools, on sizes around the 64-bit words.
TEST(PositionBits, AgreesWithAVectorOfBools) {
  std::mt19937 rng(77);
  for (size_t n : {1u, 63u, 64u, 65u, 130u, 300u}) {
    SCOPED_TRACE(n);
    PositionBits bits;
    bits.resize(n);
    std::vector<bool> model(n, false);
    const int32_t size = static_cast<int32_t>(n);
    for (int step = 0; step < 4000; ++step) {
      const size_t p = static_cast<size_t>(any(rng, size));
      switch (rng() % 5) {
        case 0:
          bits.set(p);
          model[p] = true;
          break;
        case 1:
          bits.clear(p);
          model[p] = false;
          break;
        case 2: {
          const size_t px = static_cast<size_t>(any(rng, static_cast<int32_t>(p) + 1));
          if (px < p) {
            bits.rotate_up(px, p);
            const bool moved = model[p];
            model.erase(model.begin() + static_cast<long>(p));
            model.insert(model.begin() + static_cast<long>(px), moved);
          }
          break;
        }
        case 3: {
          const size_t q = static_cast<size_t>(any(rng, size));
          bits.exchange(p, q);
          const bool a = model[p];
          model[p] = model[q];
          model[q] = a;
          break;
        }
        case 4: {
          const int32_t room = size - static_cast<int32_t>(p);
          const size_t limit = p + 1 + static_cast<size_t>(any(rng, room));
          size_t expected = p;
          while (expected < limit && !model[expected]) ++expected;
          ASSERT_EQ(bits.next(p, limit), expected) << "from " << p << " below " << limit;
          break;
        }
      }
      for (size_t k = 0; k < n; ++k) ASSERT_EQ(bits.test(k), model[k]) << "bit " << k;
    }
  }
}

// The partners the order offers for an anchor are the unmarked entries
// linked to it that have not been forgotten since it became the anchor,
// wherever the moves have taken them.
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
    LinkedOrder order(g, r);
    std::vector<NodeId> model = r.entries;  // the order, as the linked one holds it
    std::set<NodeId> forgotten;
    NodeId anchor = kNoNode;
    for (int step = 0; step < 400; ++step) {
      const int32_t s1 = any(rng, n);
      if (model[static_cast<size_t>(s1)] != anchor) forgotten.clear();
      anchor = model[static_cast<size_t>(s1)];
      std::set<NodeId> partners;
      for (const Link& l : g.links(anchor)) partners.insert(l.partner);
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
        case 2:
          order.mark(w);
          break;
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
