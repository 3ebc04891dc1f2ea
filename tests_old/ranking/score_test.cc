/*
 * Checks that each scoring method counts relations, returns the count and stores it in pontuacao,
 * and that maior orders nodes by falling score.
 */
#include "ranking/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graph/node.h"

namespace {

// The first argument of adicionar_aresta picks the list: 1 incidentes with two relations, 2
// saentes with one, 3 neutras with three, together 6.
TEST(Pontuacao, CountsEachListAndTheLastCallWins) {
  NoSENCST no(1, 1, 1, "no");
  NoSENCST outro(2, 2, 1, "outro");
  no.adicionar_aresta(1, outro, "Elaboration");
  no.adicionar_aresta(1, outro, "Citation");
  no.adicionar_aresta(2, outro, "Follow-up");
  for (int i = 0; i < 3; ++i) no.adicionar_aresta(3, outro, "Overlap");

  EXPECT_EQ(no.pontuação_geral(), 6);
  EXPECT_EQ(no.pontuacao, 6);
  EXPECT_EQ(no.pontuação_saentes(), 1);
  EXPECT_EQ(no.pontuacao, 1);
  EXPECT_EQ(no.pontuação_incidentes(), 2);
  EXPECT_EQ(no.pontuação_neutras(), 3);
  EXPECT_EQ(no.pontuacao, 3);

  NoSENCST sozinho(3, 1, 1, "sem relações");
  // Preset to 5 so that a count of zero has to be stored, not just returned.
  sozinho.pontuacao = 5;
  EXPECT_EQ(sozinho.pontuação_geral(), 0);
  EXPECT_EQ(sozinho.pontuacao, 0);
}

// Sorting needs a strict order: equal scores must compare false both ways, or std::stable_sort has
// undefined behaviour.
TEST(Maior, IsStrictlyGreater) {
  NoSENCST a(1, 1, 1, "a");
  NoSENCST b(2, 1, 1, "b");
  a.pontuacao = 3;
  b.pontuacao = 3;
  EXPECT_FALSE(maior(a, a));
  EXPECT_FALSE(maior(a, b));
  EXPECT_FALSE(maior(b, a));
  b.pontuacao = 2;
  EXPECT_TRUE(maior(a, b));
  EXPECT_FALSE(maior(b, a));
}

TEST(Maior, NegativeScoresSortAfterZeroAndTiesKeepTheirOrder) {
  const int scores[] = {-1, 0, 3, -5, 0, 3};
  std::vector<NoSENCST> lista;
  for (int i = 0; i < 6; ++i) {
    lista.emplace_back(i + 1, 1, 1, "s");
    lista.back().pontuacao = scores[i];
  }
  // The two 3s are sentences 3 and 6, the zeros 2 and 5, then come -1 and -5.
  std::stable_sort(lista.begin(), lista.end(), maior);
  std::vector<int> ordem;
  for (const NoSENCST& no : lista) ordem.push_back(no.nro_sentenca);
  EXPECT_EQ(ordem, (std::vector<int>{3, 6, 2, 5, 1, 4}));
}

}  // namespace
