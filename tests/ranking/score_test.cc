/*
 * Checks that a sentence's score is the number of its relations, in total or of one kind, and that
 * maior orders sentences by that score. The counting methods both return the count and store it in
 * pontuacao, which maior's ordering then depends on.
 */
#include "ranking/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graph/graph.h"

namespace {

using namespace tessela;

// Two relations come in, one goes out and three Overlaps are neutral whatever way they were added,
// so the total is 2 + 1 + 3 = 6. Repeated relations between the same pair count separately.
TEST(Pontuacao, CountsEachListAndTheLastCallWins) {
  GrafoCST g(1, 5);
  NodeId no = g.adicionar_no(1, 1, "no");
  NodeId outro = g.adicionar_no(2, 2, "outro");
  g.adicionar_aresta(outro, no, "Elaboration");
  g.adicionar_aresta(outro, no, "Citation");
  g.adicionar_aresta(no, outro, "Follow-up");
  for (int i = 0; i < 3; ++i) g.adicionar_aresta(no, outro, "Overlap");
  NoSENCST& n = g.node(no);
  EXPECT_EQ(n.pontuação_geral(), 6);
  EXPECT_EQ(n.pontuacao, 6);
  EXPECT_EQ(n.pontuação_saentes(), 1);
  EXPECT_EQ(n.pontuacao, 1);
  EXPECT_EQ(n.pontuação_incidentes(), 2);
  EXPECT_EQ(n.pontuação_neutras(), 3);
  EXPECT_EQ(n.pontuacao, 3);

  NoSENCST& sozinho = g.node(g.adicionar_no(3, 1, "sem relações"));
  // A stale score must be overwritten with 0, not left alone, when there are no relations.
  sozinho.pontuacao = 5;
  EXPECT_EQ(sozinho.pontuação_geral(), 0);
  EXPECT_EQ(sozinho.pontuacao, 0);
}

// Sorting needs a comparison that is false for equal scores, including a sentence against itself.
TEST(Maior, IsStrictlyGreaterAndTiesKeepTheirOrderInAStableSort) {
  GrafoCST g(1, 5);
  const int scores[] = {-1, 0, 3, -5, 0, 3};
  std::vector<NodeId> order;
  for (int i = 0; i < 6; ++i) {
    order.push_back(g.adicionar_no(i + 1, 1, "s"));
    g.node(order.back()).pontuacao = scores[i];
  }
  EXPECT_FALSE(maior(g.node(order[2]), g.node(order[2])));
  EXPECT_FALSE(maior(g.node(order[2]), g.node(order[5])));
  EXPECT_TRUE(maior(g.node(order[1]), g.node(order[0])));
  // Scores 3, 3, 0, 0, -1, -5 belong to sentences 3, 6, 2, 5, 1, 4.
  std::stable_sort(order.begin(), order.end(),
                   [&g](NodeId a, NodeId b) { return maior(g.node(a), g.node(b)); });
  std::vector<int> sentences;
  for (NodeId id : order) sentences.push_back(g.node(id).nro_sentenca);
  EXPECT_EQ(sentences, (std::vector<int>{3, 6, 2, 5, 1, 4}));
}

}  // namespace
