// adicionar_no finds stored nodes through an index it keeps beside each
// document list; these cases change the lists behind its back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graph/graph.h"

namespace {

TEST(GrafoCSTIndex, NodesAppendedToAListDirectlyAreFound) {
  GrafoCST g(3, 2);
  g.adicionar_no(1, 2, "um");
  g.documentos[1]->emplace_back(7, 2, 3, "sete");
  g.documentos[1]->emplace_back(8, 1, 3, "outro documento");  // never a match
  g.documentos[1]->emplace_back(8, 2, 4, "outra colecao");    // never a match
  EXPECT_EQ(g.adicionar_no(7, 2, "x").sentenca, "sete");
  EXPECT_EQ(g.adicionar_no(8, 2, "oito").sentenca, "oito");
  EXPECT_EQ(g.adicionar_no(1, 2, "x").sentenca, "um");
  ASSERT_EQ(g.documentos[1]->size(), 5u);
  EXPECT_EQ((*g.documentos[1])[4].nro_sentenca, 8);
}

TEST(GrafoCSTIndex, AReplacedOrShortenedListIsIndexedAfresh) {
  GrafoCST g(1, 1);
  for (int s = 1; s <= 4; ++s) g.adicionar_no(s, 1, "velho");
  g.documentos[0] = std::make_unique<std::vector<NoSENCST>>();
  g.documentos[0]->emplace_back(3, 1, 1, "novo");
  EXPECT_EQ(g.adicionar_no(3, 1, "x").sentenca, "novo");
  EXPECT_EQ(g.adicionar_no(1, 1, "um").sentenca, "um");
  ASSERT_EQ(g.documentos[0]->size(), 2u);

  g.documentos[0]->pop_back();
  g.documentos[0]->pop_back();
  g.documentos[0]->emplace_back(5, 1, 1, "cinco");
  EXPECT_EQ(g.adicionar_no(3, 1, "tres").sentenca, "tres");
  EXPECT_EQ(g.adicionar_no(5, 1, "x").sentenca, "cinco");
  EXPECT_EQ(g.documentos[0]->size(), 2u);
}

}  // namespace
