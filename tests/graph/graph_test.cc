/*
 * Tests the graph of sentences: which node adicionar_no returns, what adicionar_aresta records at
 * both ends, and what the look-ups then find. An added edge shows up in a node's links under list
 * 1 (incoming), 2 (outgoing) or 3 (undirected), and the counts, links_between, bre and buscarrel
 * are checked against those lists. Several tests ask a question first and add more afterwards,
 * since answers must follow later additions. buscarNoGrafo, a search through one document's list,
 * serves as the yardstick for adicionar_no.
 */
#include "graph/graph.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace tessela;

// The links of a to b as "list:type" words: "1:Elaboration 3:Overlap".
std::string links_text(const GrafoCST& g, NodeId a, NodeId b) {
  std::string out;
  // The links are printed in the order links_between returns them, so comparing the text checks
  // the order too.
  for (const Link& l : g.links_between(a, b)) {
    if (!out.empty()) out += ' ';
    out += std::to_string(l.list) + ":" + std::string(g.type_name(l.type));
  }
  return out;
}

TEST(GrafoCST, ConstructionGivesEmptySlotsAndRanking) {
  GrafoCST g(7, 5);
  EXPECT_EQ(g.nro_colecao, 7);
  EXPECT_EQ(g.slots(), 5u);
  for (const auto& slot : g.documentos) EXPECT_TRUE(slot.empty());
  EXPECT_TRUE(g.ranque.empty());
  EXPECT_EQ(g.node_count(), 0u);
}

TEST(GrafoCST, AddingTheSameSentenceTwiceKeepsOneNodeAndTheFirstText) {
  GrafoCST g(7, 5);
  NodeId a = g.adicionar_no(3, 2, "primeiro");
  NodeId b = g.adicionar_no(3, 2, "segundo");
  EXPECT_EQ(a, b);
  EXPECT_EQ(g.node(a).sentenca, "primeiro");
  EXPECT_EQ(g.node(a).nro_colecao, 7);
  EXPECT_EQ(g.documentos[1], std::vector<NodeId>{a});
  // find_node takes the document first, the reverse of adicionar_no: sentence 3 of document 2 is
  // found as (2, 3), and (3, 2) would be sentence 2 of document 3.
  EXPECT_EQ(g.find_node(2, 3), a);
  EXPECT_EQ(g.find_node(3, 2), kNoNode);
}

TEST(GrafoCST, DocumentListsKeepTheOrderOfFirstMention) {
  GrafoCST g(1, 5);
  NodeId s9 = g.adicionar_no(9, 1, "nove");
  NodeId s2 = g.adicionar_no(2, 1, "dois");
  NodeId other = g.adicionar_no(2, 4, "outro documento");
  g.adicionar_no(9, 1, "de novo");
  EXPECT_EQ(g.documentos[0], (std::vector<NodeId>{s9, s2}));
  EXPECT_EQ(g.documentos[3], std::vector<NodeId>{other});
}

TEST(GrafoCST, DocumentNumbersOutsideTheSlotsStoreNothing) {
  GrafoCST g(1, 5);
  EXPECT_NE(g.adicionar_no(1, 1, "a"), kNoNode);
  EXPECT_NE(g.adicionar_no(1, 5, "b"), kNoNode);
  EXPECT_EQ(g.adicionar_no(1, 0, "c"), kNoNode);
  EXPECT_EQ(g.adicionar_no(1, 6, "d"), kNoNode);
  EXPECT_EQ(g.adicionar_no(1, -1, "e"), kNoNode);
  EXPECT_EQ(g.node_count(), 2u);
  // An edge with kNoNode as its target is dropped, so a caller may pass on what adicionar_no
  // returned for it without testing it first.
  g.adicionar_aresta(0, kNoNode, "Overlap");
  EXPECT_TRUE(g.edges().empty());
}

TEST(GrafoCST, OnlyFourExactNamesAreUndirected) {
  struct Case {
    const char* type;
    const char* at_a;  // the links a sees to b
    const char* at_b;
  };
  // The match is exact down to letter case: overlap is directed although Overlap is not, and an
  // invented or empty name is directed as well.
  const Case cases[] = {
      {"Overlap", "3:Overlap", "3:Overlap"},
      {"Contradiction", "3:Contradiction", "3:Contradiction"},
      {"Identity", "3:Identity", "3:Identity"},
      {"Equivalence", "3:Equivalence", "3:Equivalence"},
      {"overlap", "2:overlap", "1:overlap"},
      {"Elaboration", "2:Elaboration", "1:Elaboration"},
      {"Inventada", "2:Inventada", "1:Inventada"},
      {"", "2:", "1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GrafoCST g(1, 5);
    NodeId a = g.adicionar_no(1, 1, "a");
    NodeId b = g.adicionar_no(1, 2, "b");
    g.adicionar_aresta(a, b, c.type);
    EXPECT_EQ(links_text(g, a, b), c.at_a);
    EXPECT_EQ(links_text(g, b, a), c.at_b);
  }
}

TEST(GrafoCST, ARelationOfASentenceWithItselfGivesTwoEntriesAtTheOneNode) {
  GrafoCST g(1, 5);
  NodeId a = g.adicionar_no(1, 1, "a");
  g.adicionar_aresta(a, a, "Overlap");
  g.adicionar_aresta(a, a, "Elaboration");
  // Each relation is entered once for either end, and here both ends are a: Overlap gives two
  // entries in list 3, Elaboration one in list 1 and one in list 2.
  EXPECT_EQ(links_text(g, a, a), "1:Elaboration 2:Elaboration 3:Overlap 3:Overlap");
  EXPECT_EQ(g.count(a, kUndirected), 2);
  EXPECT_EQ(g.count(a, kIncoming), 1);
  EXPECT_EQ(g.count(a, kOutgoing), 1);
}

// The links of a pair, and the relation test and look-up over them: incoming
// first, then outgoing, then undirected, each in the order added; nothing is
// de-duplicated.
TEST(GrafoCST, LinksOfAPairAndTheRelationTestAndLookUp) {
  GrafoCST g(1, 5);
  NodeId a = g.adicionar_no(1, 1, "a");
  NodeId b = g.adicionar_no(1, 2, "b");
  NodeId c = g.adicionar_no(1, 3, "c");
  g.adicionar_aresta(a, b, "Overlap");
  g.adicionar_aresta(a, b, "Elaboration");
  g.adicionar_aresta(b, a, "Elaboration");
  g.adicionar_aresta(a, b, "Elaboration");
  g.adicionar_aresta(b, a, "Indirect-speech");
  // Overlap was added first yet comes last, because the list number decides before the order of
  // adding. Seen from a, the two relations from b are incoming and the two Elaborations to b are
  // outgoing.
  EXPECT_EQ(links_text(g, a, b),
            "1:Elaboration 1:Indirect-speech 2:Elaboration 2:Elaboration 3:Overlap");
  EXPECT_TRUE(g.links_between(a, c).empty());
  const NoSENCST& A = g.node(a);
  const NoSENCST& B = g.node(b);
  EXPECT_EQ(A.bre(B, "Elaboration"), kIncoming);  // both ways: the incoming link first
  EXPECT_EQ(A.bre(B, "Overlap"), kUndirected);
  EXPECT_EQ(B.bre(A, "Indirect-speech"), kOutgoing);
  EXPECT_EQ(A.bre(B, "Indirect_Speech"), kNoLink);  // compared exactly
  EXPECT_EQ(A.bre(B, "Summary"), kNoLink);
  EXPECT_EQ(A.bre(g.node(c), "Overlap"), kNoLink);
  std::string rel = "unchanged";
  EXPECT_EQ(A.buscarrel(B, rel), kIncoming);
  EXPECT_EQ(rel, "Elaboration");
  rel = "unchanged";
  EXPECT_EQ(A.buscarrel(g.node(c), rel), kNoLink);
  // A miss leaves rel as it was, so a caller must look at the returned value before using rel.
  EXPECT_EQ(rel, "unchanged");
  // Links asked for, then more added: the index follows.
  g.adicionar_aresta(c, a, "Summary");
  EXPECT_EQ(A.bre(g.node(c), "Summary"), kIncoming);
}

TEST(GrafoCST, NodeEqualityIsTheThreeNumbersOnly) {
  GrafoCST g(1, 5), h(1, 5);
  NodeId a = g.adicionar_no(4, 2, "um texto");
  NodeId b = h.adicionar_no(4, 2, "outro texto");
  NodeId c = h.adicionar_no(4, 3, "um texto");
  EXPECT_TRUE(g.node(a) == h.node(b));
  EXPECT_FALSE(g.node(a) == h.node(c));
}

TEST(GrafoCST, TextsAreTheGraphsOwnCopiesOrKeptTexts) {
  GrafoCST g(1, 5);
  std::string text = "frase curta";
  NodeId copied = g.adicionar_no(1, 1, text);
  text = "mudou";
  EXPECT_EQ(g.node(copied).sentenca, "frase curta");
  const TextLines& kept = g.keep_text(std::make_unique<TextLines>("um\r\ndois tres\r\n"));
  NodeId borrowed = g.adicionar_no(2, 1, kept, 1);
  EXPECT_EQ(g.node(borrowed).sentenca, "dois tres");
  // Equal data pointers show that the node points into the kept text instead of copying it; the
  // graph owns that text through the unique_ptr handed over above.
  EXPECT_EQ(g.node(borrowed).sentenca.data(), kept.line(1).data());
  EXPECT_EQ(g.node(borrowed).words(), 2);
}

// The index that finds a stored node has nothing to do with the document
// lists: clearing a list (and so freeing and reusing its memory) cannot make
// it hand out another sentence's node.
TEST(GrafoCST, FindsTheRightNodeWhateverBecameOfTheDocumentLists) {
  GrafoCST g(1, 5);
  for (int s = 1; s <= 8; ++s) g.adicionar_no(s, 1, "s" + std::to_string(s));
  g.documentos[0].clear();
  g.documentos[0].shrink_to_fit();
  // Sentences 20 to 9 are new and refill the emptied list, while 8 to 1 must still lead to the
  // nodes stored before the clearing.
  for (int s = 20; s >= 1; --s) {
    NodeId id = g.adicionar_no(s, 1, "again");
    EXPECT_EQ(g.node(id).nro_sentenca, s);
    EXPECT_EQ(g.node(id).nro_documento, 1);
  }
}

// adicionar_no against the linear search it stands in for, over a random
// stream of sentences: the same node, at the position the search finds.
TEST(GrafoCST, AgreesWithTheLinearSearchOverRandomAdditions) {
  std::mt19937 random(11);
  GrafoCST g(3, 5);
  for (int i = 0; i < 2000; ++i) {
    // 5 documents of 60 sentences make 300 possible pairs, so 2000 draws bring many repeats as
    // well as first additions.
    int32_t d = static_cast<int32_t>(random() % 5) + 1;
    int32_t s = static_cast<int32_t>(random() % 60) + 1;
    const std::vector<NodeId>& list = g.documentos[static_cast<size_t>(d - 1)];
    // The key lives in a graph of its own, so making it does not add the sentence to g before the
    // search.
    GrafoCST probe(3, 5);
    NoSENCST& key = probe.node(probe.adicionar_no(s, d, ""));
    int32_t pos = 0;
    const size_t before = list.size();
    const bool absent = buscarNoGrafo(g, list.empty() ? nullptr : &list, key, pos);
    NodeId id = g.adicionar_no(s, d, "t");
    EXPECT_EQ(list.size(), before + (absent ? 1 : 0));
    // On a miss pos is the old length of the list, the place where adicionar_no then appends, so
    // it is a valid index only after the addition.
    ASSERT_LT(static_cast<size_t>(pos), list.size());
    EXPECT_EQ(list[static_cast<size_t>(pos)], id);
  }
}

// The counts of each list follow the edges added after the links were
// indexed and asked for, as the links themselves do.
TEST(GrafoCST, CountsAndLinksFollowEdgesAddedAfterAQuestion) {
  GrafoCST g(1, 2);
  const NodeId a = g.adicionar_no(1, 1, "a");
  const NodeId b = g.adicionar_no(2, 1, "b");
  g.adicionar_aresta(a, b, "Elaboration");
  EXPECT_EQ(g.count(a, kOutgoing), 1);
  EXPECT_EQ(g.links(b).size(), 1u);
  const NodeId c = g.adicionar_no(1, 2, "c");
  g.adicionar_aresta(c, a, "Overlap");
  g.adicionar_aresta(b, a, "Elaboration");
  g.adicionar_aresta(a, kNoNode, "Overlap");
  EXPECT_EQ(g.count(a, kOutgoing), 1);
  EXPECT_EQ(g.count(a, kIncoming), 1);
  EXPECT_EQ(g.count(a, kUndirected), 1);
  EXPECT_EQ(g.count(c, kUndirected), 1);
  EXPECT_EQ(g.count(b, kIncoming), 1);
  EXPECT_EQ(g.count(b, kOutgoing), 1);
  EXPECT_EQ(g.links(a).size(), 3u);
  EXPECT_EQ(g.links_between(a, b).size(), 2u);
  EXPECT_EQ(g.links_between(c, a).size(), 1u);
}

TEST(BuscarNoGrafo, AbsentListMissAndHit) {
  GrafoCST g(1, 5);
  std::vector<NodeId> list = {g.adicionar_no(1, 1, "a"), g.adicionar_no(2, 1, "b"),
                              g.adicionar_no(3, 1, "c")};
  GrafoCST other(1, 5);
  // second is a copy, so it does not depend on where other keeps its nodes when the next one is
  // added. Its text differs from the one in g, and the search must find it all the same.
  const NoSENCST second = other.node(other.adicionar_no(2, 1, "texto diferente"));
  const NoSENCST missing = other.node(other.adicionar_no(9, 1, "x"));
  int32_t pos = 99;
  EXPECT_TRUE(buscarNoGrafo(g, nullptr, second, pos));
  EXPECT_EQ(pos, 0);
  EXPECT_TRUE(buscarNoGrafo(g, &list, missing, pos));
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(buscarNoGrafo(g, &list, second, pos));
  EXPECT_EQ(pos, 1);
}

}  // namespace
