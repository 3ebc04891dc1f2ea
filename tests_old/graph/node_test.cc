/*
 * Tests a sentence node whose copies share their relation lists while each keeps its own score and
 * mark. The flag given to adicionar_aresta picks the list: 1 incoming, 2 outgoing, 3 neutral. The
 * neighbour and the relation name go into two parallel lists at the same index.
 */
#include "graph/node.h"

#include <gtest/gtest.h>

namespace {

TEST(NoSENCST, CopyMadeBeforeAnEdgeSeesTheEdgeButKeepsItsScalars) {
  NoSENCST a(1, 1, 7, "Primeira.");
  NoSENCST b(2, 1, 7, "Segunda.");
  a.pontuacao = 4;
  NoSENCST copy = a;
  // Score and mark belong to one object, so the copy still reads 4 and false, while the edge added
  // next reaches both.
  a.pontuacao = 9;
  a.marcada = true;
  a.adicionar_aresta(2, b, "Elaboration");
  ASSERT_EQ(copy.saentes().size(), 1u);
  EXPECT_EQ(copy.saentes()[0], b);
  EXPECT_EQ(copy.rel_saentes()[0], "Elaboration");
  EXPECT_EQ(copy.pontuacao, 4);
  EXPECT_FALSE(copy.marcada);
}

TEST(NoSENCST, AssignmentSharesListsBothWays) {
  NoSENCST a(1, 1, 1, "a");
  NoSENCST b(2, 1, 1, "b");
  NoSENCST other(3, 2, 1, "c");
  // Keeps hold of the lists b has now. Assignment makes b join a's lists rather than refill its
  // own, so the edges added later do not show here.
  NoSENCST before_assignment = b;
  b = a;
  b.adicionar_aresta(3, other, "Overlap");
  a.adicionar_aresta(1, other, "Citation");
  EXPECT_EQ(a.neutras().size(), 1u);
  EXPECT_EQ(b.incidentes().size(), 1u);
  EXPECT_EQ(b.sentenca, "a");
  // The lists b had before stay as they were for the copies that keep them.
  EXPECT_TRUE(before_assignment.neutras().empty());
  EXPECT_TRUE(before_assignment.incidentes().empty());
}

TEST(NoSENCST, FlagsOutsideOneToThreeAddNothing) {
  NoSENCST a(1, 1, 1, "a");
  NoSENCST b(2, 1, 1, "b");
  // Any other flag is ignored without an error, and neither the neighbours nor the names grow, so
  // the parallel lists keep equal lengths.
  for (int flag : {0, 4, -1}) a.adicionar_aresta(flag, b, "Overlap");
  EXPECT_TRUE(a.incidentes().empty());
  EXPECT_TRUE(a.saentes().empty());
  EXPECT_TRUE(a.neutras().empty());
  EXPECT_TRUE(a.rel_incidentes().empty());
  EXPECT_TRUE(a.rel_saentes().empty());
  EXPECT_TRUE(a.rel_neutras().empty());
}

TEST(NoSENCST, SameEdgeTwiceGivesTwoEntries) {
  NoSENCST a(1, 1, 1, "a");
  NoSENCST b(2, 1, 1, "b");
  a.adicionar_aresta(2, b, "Follow-up");
  a.adicionar_aresta(2, b, "Follow-up");
  EXPECT_EQ(a.saentes().size(), 2u);
  EXPECT_EQ(a.rel_saentes(), (std::vector<std::string>{"Follow-up", "Follow-up"}));
}

TEST(NoSENCST, EqualityIsTheThreeNumbersOnly) {
  NoSENCST a(3, 2, 1, "um texto");
  NoSENCST b(3, 2, 1, "outro texto");
  b.marcada = true;
  b.pontuacao = 12;
  EXPECT_TRUE(a == b);
  // Each of these differs from a in just one number, with the same text, so each number is shown
  // to count.
  EXPECT_FALSE(a == NoSENCST(3, 2, 2, "um texto"));
  EXPECT_FALSE(a == NoSENCST(4, 2, 1, "um texto"));
  EXPECT_FALSE(a == NoSENCST(3, 1, 1, "um texto"));
}

TEST(NoSENCST, StoredNameIsItsOwnCopy) {
  NoSENCST a(1, 1, 1, "a");
  NoSENCST b(2, 1, 1, "b");
  std::string name = "Summary";
  a.adicionar_aresta(1, b, name);
  name[0] = 'X';
  EXPECT_EQ(a.rel_incidentes()[0], "Summary");
}

TEST(NoSENCST, NeighbourEntryReachesTheNeighboursCurrentLists) {
  NoSENCST a(1, 1, 1, "a");
  NoSENCST b(2, 1, 1, "b");
  NoSENCST c(3, 1, 1, "c");
  a.adicionar_aresta(2, b, "Elaboration");
  // b gets this edge after a has stored it as a neighbour. The entry inside a shows it all the
  // same, since it shares b's lists.
  b.adicionar_aresta(3, c, "Overlap");
  ASSERT_EQ(a.saentes().size(), 1u);
  ASSERT_EQ(a.saentes()[0].neutras().size(), 1u);
  EXPECT_EQ(a.saentes()[0].neutras()[0], c);
}

}  // namespace
