/*
 * Tests ranking a graph's sentences and writing a ranking as text. Each test builds a GrafoCST by
 * adding nodes and edges, then either lets operador_geral score the nodes and fill g.ranque, or
 * assigns g.ranque itself from a list of ids when only the file text matters. The counting methods
 * store their result in pontuacao, which order prints and maior compares, so whichever of them ran
 * last decides what is seen.
 */
#include "graph/general_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "graph/graph.h"

namespace {

using namespace tessela;

std::vector<std::string> order(const GrafoCST& g) {
  std::vector<std::string> r;
  for (NodeId id : g.ranque.entries) {
    const NoSENCST& no = g.node(id);
    r.push_back("D" + std::to_string(no.nro_documento) + "S" + std::to_string(no.nro_sentenca) +
                "=" + std::to_string(no.pontuacao));
  }
  return r;
}

TEST(OperadorGeral, RanksBySlotThenFirstMentionAmongEqualScores) {
  GrafoCST g(7, 5);
  // Mentioned in the order d3s5, d1s9, d3s2, d1s1, d5s7; slots 2 and 4 stay
  // empty.
  NodeId a = g.adicionar_no(5, 3, "a");
  // The sentence number is the first argument and the document the second, so this node prints as
  // D1S9.
  NodeId b = g.adicionar_no(9, 1, "b");
  g.adicionar_aresta(a, b, "Overlap");
  NodeId c = g.adicionar_no(2, 3, "c");
  NodeId d = g.adicionar_no(1, 1, "d");
  g.adicionar_aresta(c, d, "Elaboration");
  NodeId e = g.adicionar_no(7, 5, "e");
  g.adicionar_aresta(c, e, "Citation");
  g.operador_geral();
  // Node c has two links, Elaboration and Citation, and leads with 2; the other four have one
  // each. Among those, slot 1 comes before slots 3 and 5, and D1S9 stays ahead of D1S1 because it
  // was added first, whatever its sentence number.
  EXPECT_EQ(order(g), (std::vector<std::string>{"D3S2=2", "D1S9=1", "D1S1=1", "D3S5=1", "D5S7=1"}));
  // Run again on the same graph, it ranks afresh.
  g.operador_geral();
  EXPECT_EQ(g.ranque.size(), 5u);
}

TEST(RankingFile, UnmarkedEntriesWithAnEmptyLineAfterEach) {
  GrafoCST g(12, 5);
  std::vector<NodeId> ids = {g.adicionar_no(7, 2, "Texto curto."),
                             g.adicionar_no(1, 1, "Outro <x>."), g.adicionar_no(3, 4, "")};
  g.ranque = Ranking(ids, g.node_count());
  // The label gives the document before the sentence, angle brackets go out unescaped, and an
  // empty sentence keeps the space after its label.
  EXPECT_EQ(ranking_file(g, g.ranque).str(),
            "D2_S7 Texto curto.\r\n\r\nD1_S1 Outro <x>.\r\n\r\nD4_S3 \r\n\r\n");
  g.ranque.mark(1);
  EXPECT_EQ(ranking_file(g, g.ranque).str(), "D2_S7 Texto curto.\r\n\r\nD4_S3 \r\n\r\n");
  g.ranque.mark(0);
  g.ranque.mark(2);
  EXPECT_EQ(ranking_file(g, g.ranque).str(), "");
  EXPECT_EQ(ranking_file(g, Ranking()).str(), "");
}

// A file of many entries is written in pieces, a sentence longer than a
// piece among them; the pieces make the bytes of the whole and the size
// told before, and a failed piece stops the writing with its failure.
TEST(RankingFile, WrittenInPiecesThatMakeTheWholeFile) {
  GrafoCST g(1, 2);
  std::vector<NodeId> ids;
  std::string expected;
  for (int32_t s = 1; s <= 6000; ++s) {
    const std::string text =
        s == 4000 ? std::string(100000, 'x') : "Frase " + std::to_string(s) + " do texto.";
    // s % 2 alternates the documents: sentence 1 goes to document 2, sentence 2 to document 1.
    ids.push_back(g.adicionar_no(s, 1 + s % 2, text));
    expected +=
        "D" + std::to_string(1 + s % 2) + "_S" + std::to_string(s) + " " + text + "\r\n\r\n";
  }
  g.ranque = Ranking(ids, g.node_count());
  const FileContent content = ranking_file(g, g.ranque);
  EXPECT_EQ(content.size(), expected.size());
  std::string written;
  size_t pieces = 0;
  EXPECT_TRUE(content
                  .write_pieces([&](std::string_view piece) {
                    EXPECT_FALSE(piece.empty());
                    written += piece;
                    ++pieces;
                    return Status();
                  })
                  .ok());
  EXPECT_EQ(written, expected);
  EXPECT_GE(pieces, 5u);  // two before the long sentence, it, and two after
  // Made afresh each time it is written.
  EXPECT_EQ(content.str(), expected);
  size_t tried = 0;
  // The callback refuses its second piece; tried staying at 2 shows that no third piece is offered
  // after that.
  const Status failed = content.write_pieces(
      [&](std::string_view) { return ++tried == 2 ? Status::Error("disco cheio") : Status(); });
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "disco cheio");
  EXPECT_EQ(tried, 2u);
}

TEST(ImprimirRanke, AddsTheFileInTheClusterFolder) {
  GrafoCST g(12, 5);
  g.ranque = Ranking({g.adicionar_no(7, 2, "Texto curto.")}, g.node_count());
  OutputSet out;
  g.imprimirRanke("Ranque_Inicial.txt", "corpus/Lumenar 3.0/C12/", out);
  EXPECT_EQ(out.paths(), std::vector<std::string>{"corpus/Lumenar 3.0/C12/Ranque_Inicial.txt"});
}

TEST(Pontuacao, CountsEachListAndTheLastCallWins) {
  GrafoCST g(1, 5);
  NodeId no = g.adicionar_no(1, 1, "no");
  NodeId outro = g.adicionar_no(2, 2, "outro");
  g.adicionar_aresta(outro, no, "Elaboration");
  g.adicionar_aresta(outro, no, "Citation");
  g.adicionar_aresta(no, outro, "Follow-up");
  for (int i = 0; i < 3; ++i) g.adicionar_aresta(no, outro, "Overlap");
  NoSENCST& n = g.node(no);
  // Two incoming, one outgoing and three undirected links make 6.
  EXPECT_EQ(n.pontuação_geral(), 6);
  EXPECT_EQ(n.pontuacao, 6);
  EXPECT_EQ(n.pontuação_saentes(), 1);
  EXPECT_EQ(n.pontuacao, 1);
  EXPECT_EQ(n.pontuação_incidentes(), 2);
  EXPECT_EQ(n.pontuação_neutras(), 3);
  EXPECT_EQ(n.pontuacao, 3);

  NoSENCST& sozinho = g.node(g.adicionar_no(3, 1, "sem relações"));
  // A leftover 5 shows that a node without links has 0 stored, not just returned.
  sozinho.pontuacao = 5;
  EXPECT_EQ(sozinho.pontuação_geral(), 0);
  EXPECT_EQ(sozinho.pontuacao, 0);
}

TEST(Maior, IsStrictlyGreaterAndTiesKeepTheirOrderInAStableSort) {
  GrafoCST g(1, 5);
  const int scores[] = {-1, 0, 3, -5, 0, 3};
  std::vector<NodeId> order;
  for (int i = 0; i < 6; ++i) {
    order.push_back(g.adicionar_no(i + 1, 1, "s"));
    g.node(order.back()).pontuacao = scores[i];
  }
  // std::stable_sort needs a comparison that is false for equal elements, so a node must not rank
  // above itself or above one of equal score.
  EXPECT_FALSE(maior(g.node(order[2]), g.node(order[2])));
  EXPECT_FALSE(maior(g.node(order[2]), g.node(order[5])));
  EXPECT_TRUE(maior(g.node(order[1]), g.node(order[0])));
  std::stable_sort(order.begin(), order.end(),
                   [&g](NodeId a, NodeId b) { return maior(g.node(a), g.node(b)); });
  std::vector<int> sentences;
  for (NodeId id : order) sentences.push_back(g.node(id).nro_sentenca);
  // Scores 3, 0, -1 and -5 belong to sentences 3 and 6, 2 and 5, 1, and 4.
  EXPECT_EQ(sentences, (std::vector<int>{3, 6, 2, 5, 1, 4}));
}

}  // namespace
