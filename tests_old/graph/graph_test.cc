/*
 * Tests the graph of one cluster, in which each document has a slot for its sentence nodes.
 * adicionar_no stores a sentence or finds the one already there, and adicionar_aresta then links
 * two such nodes. The tests hold nodes as local copies, but these share their link lists with the
 * stored nodes, so an edge added through a copy is seen from the graph as well. The relation name
 * alone decides whether an edge is neutral at both ends or outgoing at one and incoming at the
 * other.
 */
#include "graph/graph.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(GrafoCST, ConstructionGivesEmptySlotsAndRanking) {
  GrafoCST g(12, 5);
  EXPECT_EQ(g.nro_colecao, 12);
  ASSERT_EQ(g.documentos.size(), 5u);
  // A slot is null until its document gets a first node, so a walk over documentos has to test for
  // it.
  for (const auto& slot : g.documentos) EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(g.ranque.empty());
}

TEST(GrafoCST, AddingTheSameSentenceTwiceKeepsOneNodeAndTheFirstText) {
  GrafoCST g(1, 5);
  NoSENCST first = g.adicionar_no(4, 2, "primeiro");
  NoSENCST second = g.adicionar_no(4, 2, "segundo");
  // Document 2 lives in slot 1: numbers start at 1, slots at 0.
  ASSERT_NE(g.documentos[1], nullptr);
  ASSERT_EQ(g.documentos[1]->size(), 1u);
  EXPECT_EQ((*g.documentos[1])[0].sentenca, "primeiro");
  EXPECT_EQ(second.sentenca, "primeiro");
  EXPECT_EQ(first.nro_colecao, 1);
  EXPECT_EQ(g.documentos[0], nullptr);
}

TEST(GrafoCST, NodesStandInTheOrderFirstMentioned) {
  GrafoCST g(1, 5);
  g.adicionar_no(9, 1, "nove");
  g.adicionar_no(2, 1, "dois");
  g.adicionar_no(9, 1, "nove");
  ASSERT_EQ(g.documentos[0]->size(), 2u);
  EXPECT_EQ((*g.documentos[0])[0].nro_sentenca, 9);
  EXPECT_EQ((*g.documentos[0])[1].nro_sentenca, 2);
}

TEST(GrafoCST, DocumentNumbersOneToSlotsAreAcceptedOthersThrow) {
  GrafoCST g(1, 5);
  for (int doc = 1; doc <= 5; ++doc) EXPECT_NO_THROW(g.adicionar_no(1, doc, "x"));
  // With five slots, 0 and 6 are the nearest numbers that would index outside the list.
  EXPECT_THROW(g.adicionar_no(1, 0, "x"), std::out_of_range);
  EXPECT_THROW(g.adicionar_no(1, 6, "x"), std::out_of_range);
}

struct DirectionCase {
  const char* type;
  bool undirected;
};

TEST(GrafoCST, OnlyFourExactNamesAreUndirected) {
  // Names are compared letter for letter, so "overlap" becomes a directed relation. Unknown and
  // empty names are directed too and raise no error.
  const DirectionCase cases[] = {
      {"Overlap", true},      {"Contradiction", true}, {"Identity", true},
      {"Equivalence", true},  {"overlap", false},      {"Elaboration", false},
      {"Indirect-speech", false}, {"Nonsense", false}, {"", false},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.type);
    GrafoCST g(1, 5);
    NoSENCST a = g.adicionar_no(1, 1, "a");
    NoSENCST b = g.adicionar_no(1, 2, "b");
    g.adicionar_aresta(a, b, c.type);
    if (c.undirected) {
      ASSERT_EQ(a.neutras().size(), 1u);
      ASSERT_EQ(b.neutras().size(), 1u);
      EXPECT_EQ(a.neutras()[0], b);
      EXPECT_EQ(b.neutras()[0], a);
      EXPECT_EQ(b.rel_neutras()[0], c.type);
      EXPECT_TRUE(a.saentes().empty());
      EXPECT_TRUE(b.incidentes().empty());
    } else {
      ASSERT_EQ(a.saentes().size(), 1u);
      ASSERT_EQ(b.incidentes().size(), 1u);
      EXPECT_EQ(a.saentes()[0], b);
      EXPECT_EQ(b.incidentes()[0], a);
      EXPECT_EQ(a.rel_saentes()[0], c.type);
      EXPECT_EQ(b.rel_incidentes()[0], c.type);
      EXPECT_TRUE(a.neutras().empty());
    }
  }
}

TEST(GrafoCST, EdgesAddedThroughLocalCopiesLandInStoredNodes) {
  GrafoCST g(1, 5);
  NoSENCST a = g.adicionar_no(1, 1, "a");
  NoSENCST b = g.adicionar_no(2, 1, "b");
  g.adicionar_aresta(a, b, "Elaboration");
  g.adicionar_aresta(a, b, "Elaboration");
  const NoSENCST& stored_a = (*g.documentos[0])[0];
  const NoSENCST& stored_b = (*g.documentos[0])[1];
  // A repeated edge is not merged with the first: two calls leave two entries at each end.
  EXPECT_EQ(stored_a.saentes().size(), 2u);
  EXPECT_EQ(stored_b.incidentes().size(), 2u);
  // The copy of b stored at a also shows the entry added to b afterwards.
  EXPECT_EQ(stored_a.saentes()[0].incidentes().size(), 2u);
}

TEST(GrafoCST, SelfRelationGivesTwoEntriesAtTheOneNode) {
  GrafoCST g(1, 5);
  NoSENCST a = g.adicionar_no(1, 1, "a");
  NoSENCST same = g.adicionar_no(1, 1, "a");
  g.adicionar_aresta(a, same, "Identity");
  // a and same share one set of lists, so the neutral entry for each end lands in the same list.
  // The directed relation below puts one entry in each of two lists instead.
  EXPECT_EQ(a.neutras().size(), 2u);
  NoSENCST c = g.adicionar_no(2, 1, "c");
  NoSENCST c2 = c;
  g.adicionar_aresta(c, c2, "Elaboration");
  EXPECT_EQ(c.saentes().size(), 1u);
  EXPECT_EQ(c.incidentes().size(), 1u);
}

TEST(BuscarNoGrafo, AbsentListMissAndHit) {
  // Starts at 99 to show that the position is written even when there is no list.
  int32_t pos = 99;
  EXPECT_TRUE(buscarNoGrafo(nullptr, NoSENCST(1, 1, 1, ""), pos));
  EXPECT_EQ(pos, 0);
  std::vector<NoSENCST> list = {NoSENCST(1, 1, 1, ""), NoSENCST(2, 1, 1, ""),
                                NoSENCST(3, 1, 1, "")};
  // True means the node is absent, and pos is then the list size, here 3. On a hit the result is
  // false and pos is the index; the different text "outro" does not hinder the match.
  EXPECT_TRUE(buscarNoGrafo(&list, NoSENCST(4, 1, 1, ""), pos));
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(buscarNoGrafo(&list, NoSENCST(2, 1, 1, "outro"), pos));
  EXPECT_EQ(pos, 1);
}

}  // namespace
