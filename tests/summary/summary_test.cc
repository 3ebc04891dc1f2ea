/*
 * Checks how a summary is chosen from a ranked graph of sentences, how each chosen sentence gets
 * notes on its related ones, and how the result turns into tag lines, file names and files. The
 * selection tests build a graph, wrap the node order in a Ranking, mark entries to be dropped and
 * pass both to select_summary; small helpers reduce its Summary to sentence numbers and note texts
 * that are easy to compare. The Resumir fixture goes the whole way: the graph ranks its own nodes,
 * resumir fills an OutputSet, a commit writes it, and the tests compare the bytes read back.
 */
#include "summary/summary.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "files_util.h"
#include "graph/graph.h"
#include "test_util.h"

namespace {

using namespace tessela;

std::vector<int32_t> sentences(const GrafoCST& g, const Summary& summary) {
  std::vector<int32_t> r;
  for (const SummarySentence& s : summary.sentences) r.push_back(g.node(s.node).nro_sentenca);
  return r;
}

// Writes each note as it stands in a tag line, sentence before document, as in "S2_D1(Overlap)",
// and keeps their order, which the tests check too.
std::vector<std::string> notes(const SummarySentence& s) {
  std::vector<std::string> r;
  for (const RelationNote& n : s.notes) {
    r.push_back("S" + std::to_string(n.sentence) + "_D" + std::to_string(n.document) + "(" +
                std::string(n.type) + ")");
  }
  return r;
}

Budget budget(int32_t words) { return Budget{0, 0, words}; }

// Entries are taken in ranking order until the running total of words is greater than the budget
// plus 10, and the entry that passes this limit still belongs to the window. For budget 30 the
// limit is 40: totals 25, 35, 43 stop at the third entry, while 25, 40 goes on, since 40 is not
// greater, and stops at 47. Marked entries are then left out, but their words have counted.
TEST(SelectSummary, WindowEndsWithTheEntryThatPassesTheBudgetPlusTen) {
  struct Case {
    const char* name;
    std::vector<int> words;
    std::vector<bool> marked;  // missing entries are unmarked
    int32_t L;
    bool fill;
    std::vector<int32_t> selected;  // sentence numbers, 1-based positions
  };
  // With fill set, only unmarked words count. With the first of 25, 10, 8, 12 marked, the totals
  // are 10, 18, 30, so the limit of 40 is never passed and entries 2, 3 and 4 are all selected;
  // without fill the total reaches 43 at the third entry and the fourth stays out.
  const Case cases[] = {
      {"totals 25, 35, 43", {25, 10, 8, 12}, {}, 30, false, {1, 2, 3}},
      {"second marked", {25, 10, 8, 12}, {false, true}, 30, false, {1, 3}},
      {"40 is not greater", {25, 15, 7, 3}, {}, 30, false, {1, 2, 3}},
      {"marked words still count", {25, 10, 8, 12}, {true}, 30, false, {2, 3}},
      {"first entry over budget", {45, 3, 2}, {}, 30, false, {1}},
      {"everything fits", {5, 5, 5}, {}, 30, false, {1, 2, 3}},
      {"budget zero", {4, 4, 4, 4}, {}, 0, false, {1, 2, 3}},
      {"empty ranking", {}, {}, 30, false, {}},
      {"window all marked", {30, 20, 1}, {true, true}, 30, false, {}},
      // Filling the budget, the removed entries leave their room to others.
      {"filled: marked words do not count", {25, 10, 8, 12}, {true}, 30, true, {2, 3, 4}},
      {"filled: the same without marks", {25, 10, 8, 12}, {}, 30, true, {1, 2, 3}},
      {"filled: window all marked", {30, 20, 1}, {true, true}, 30, true, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrafoCST g(1, 5);
    std::vector<NodeId> order;
    for (size_t i = 0; i < c.words.size(); ++i) {
      // Sentence numbers follow the ranking positions, starting at 1, so the expected lists can be
      // read as positions in the words of the case.
      order.push_back(g.adicionar_no(static_cast<int32_t>(i + 1), 1, test::words(c.words[i])));
    }
    Ranking r(order, g.node_count());
    for (size_t i = 0; i < c.marked.size(); ++i) {
      if (c.marked[i]) r.mark(i);
    }
    EXPECT_EQ(sentences(g, select_summary(g, r, budget(c.L), {c.fill})), c.selected);
  }
}

TEST(SelectSummary, NotesFollowTheRankingOfUnmarkedWindowPartners) {
  GrafoCST g(1, 5);
  // A braced list is evaluated from left to right, so the nodes are created in the order written
  // and order[k] holds sentence k + 1.
  std::vector<NodeId> order = {g.adicionar_no(1, 1, "e"),
                               g.adicionar_no(2, 1, "p1"),
                               g.adicionar_no(3, 2, "p2"),
                               g.adicionar_no(4, 2, "p3 marcada"),
                               g.adicionar_no(5, 3, test::words(10)),
                               g.adicionar_no(6, 3, "fora da janela")};
  const NodeId e = order[0];
  // The links are added in another order than the ranking of their partners, so the expected notes
  // can only come out sorted if the ranking decides. One link points to e instead of from it, and
  // must be noted on both sides as well.
  g.adicionar_aresta(e, order[4], "Elaboration");
  g.adicionar_aresta(e, order[5], "Follow-up");
  g.adicionar_aresta(e, order[1], "Overlap");
  g.adicionar_aresta(e, order[3], "Identity");
  g.adicionar_aresta(order[2], e, "Citation");
  g.adicionar_aresta(e, e, "Identity");  // itself: never noted
  Ranking r(order, g.node_count());
  // Marks sentence 4. It gets no place in the summary and no note, though its link to e exists,
  // but its two words stay in the window's total.
  r.mark(3);
  // Budget 0: totals 1, 2, 3, 5, 15 > 10, so the sixth entry is outside.
  Summary s = select_summary(g, r, budget(0));
  ASSERT_EQ(sentences(g, s), (std::vector<int32_t>{1, 2, 3, 5}));
  EXPECT_EQ(notes(s.sentences[0]),
            (std::vector<std::string>{"S2_D1(Overlap)", "S3_D2(Citation)", "S5_D3(Elaboration)"}));
  EXPECT_EQ(notes(s.sentences[1]), std::vector<std::string>{"S1_D1(Overlap)"});
  // Index 3 is sentence 5, because the marked sentence 4 is not among the selected ones.
  EXPECT_EQ(notes(s.sentences[3]), std::vector<std::string>{"S1_D1(Elaboration)"});
  // The end is one past the last window entry and counts the marked one: five entries with 1 + 1 +
  // 1 + 2 + 10 = 15 words, of which four are selected.
  EXPECT_EQ(s.window_end, 5u);
  EXPECT_EQ(s.window_words, 15);
}

TEST(SelectSummary, NoteNameComesFromIncomingThenOutgoingThenUndirectedLinks) {
  GrafoCST g(1, 5);
  NodeId e = g.adicionar_no(1, 1, "e");
  NodeId p = g.adicionar_no(2, 2, "p");
  Ranking r({e, p}, g.node_count());
  g.adicionar_aresta(e, p, "Equivalence");
  g.adicionar_aresta(e, p, "Overlap");
  g.adicionar_aresta(e, p, "Summary");
  // Summary wins although it was added last, since a directed link out of e comes before the
  // undirected ones. A partner gets a single note, however many relations join the two.
  EXPECT_EQ(notes(select_summary(g, r, budget(30)).sentences[0]),
            (std::vector<std::string>{"S2_D2(Summary)"}));
  // Links from p into e now take precedence over the outgoing Summary. Of the two, Attribution,
  // added first, gives the name.
  g.adicionar_aresta(p, e, "Attribution");
  g.adicionar_aresta(p, e, "Citation");
  EXPECT_EQ(notes(select_summary(g, r, budget(30)).sentences[0]),
            (std::vector<std::string>{"S2_D2(Attribution)"}));
}

// The notes of every selected entry are what asking buscarrel about every
// other unmarked window entry, in ranking order, gives; checked on random
// rankings with self relations and repeated relations.
TEST(SelectSummary, NotesAgreeWithAskingEveryWindowPartner) {
  const char* types[] = {"Overlap", "Elaboration", "Citation", "Identity"};
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    GrafoCST g(1, 5);
    const int n = 1 + static_cast<int>(rng() % 30);
    std::vector<NodeId> order;
    for (int i = 0; i < n; ++i) {
      order.push_back(g.adicionar_no(i + 1, 1 + static_cast<int32_t>(rng() % 3),
                                     test::words(1 + static_cast<int>(rng() % 6))));
    }
    // Adds from 0 to 3n - 1 links. Both ends are drawn from all the nodes, so a node can be linked
    // to itself and a pair can be linked repeatedly.
    for (int k = static_cast<int>(rng() % (3 * n)); k > 0; --k) {
      g.adicionar_aresta(order[rng() % n], order[rng() % n], types[rng() % 4]);
    }
    // Without the shuffle the ranking would match the order in which the nodes were created, and
    // notes sorted by node instead of by rank would pass unnoticed.
    std::shuffle(order.begin(), order.end(), rng);
    Ranking r(order, g.node_count());
    for (int i = 0; i < n; ++i) {
      if (rng() % 5 == 0) r.mark(static_cast<size_t>(i));
    }
    const Summary s = select_summary(g, r, budget(static_cast<int32_t>(rng() % 30)));
    for (const SummarySentence& selected : s.sentences) {
      std::vector<std::string> expected;
      // Goes only as far as window_end: an entry beyond it must not be noted even when it is
      // related. Marked entries before it are skipped, as is the selected entry itself.
      for (size_t p = 0; p < s.window_end; ++p) {
        if (p == selected.position || r.marcada(p)) continue;
        const NoSENCST& P = g.node(r[p]);
        std::string rel;
        // A result of 0 means that no relation joins the two; otherwise rel holds the name that
        // the note must carry.
        if (g.node(selected.node).buscarrel(P, rel) != 0) {
          expected.push_back("S" + std::to_string(P.nro_sentenca) + "_D" +
                             std::to_string(P.nro_documento) + "(" + rel + ")");
        }
      }
      ASSERT_EQ(notes(selected), expected) << "round " << round;
    }
  }
}

TEST(TagLine, IsWrittenWholeHoweverLong) {
  GrafoCST g(1, 5);
  SummarySentence s{g.adicionar_no(123456, 5, "x"), 0, {}};
  EXPECT_EQ(tag_line(g, s), "<S123456_D5>");
  // Each note adds 33 characters, so the tag grows to 11 + 6 * 33 + 1 = 210, and none of it may be
  // cut. The negative document numbers check that the sign is printed as well.
  for (int i = 1; i <= 6; ++i) s.notes.push_back({i * 1000, -i, "Historical-background"});
  EXPECT_EQ(tag_line(g, s),
            "<S123456_D5"
            ":S1000_D-1(Historical-background):S2000_D-2(Historical-background)"
            ":S3000_D-3(Historical-background):S4000_D-4(Historical-background)"
            ":S5000_D-5(Historical-background):S6000_D-6(Historical-background)>");
}

// The two names differ in more than the "v1." part: the annotated one has a space between TC and
// the rate, the plain one has none. The rate is printed with two decimals.
TEST(SummaryNames, ClusterNumberAndRatePrintedWhole) {
  struct Case {
    int32_t cluster;
    float TC;
    const char* annotated;
    const char* plain;
  };
  const Case cases[] = {
      {5, 0.3f, "resCluster5_TC 0.30.txt", "resCluster5v1._TC0.30.txt"},
      {123456, 0.7f, "resCluster123456_TC 0.70.txt", "resCluster123456v1._TC0.70.txt"},
      {-7, 1.0f, "resCluster-7_TC 1.00.txt", "resCluster-7v1._TC1.00.txt"},
      // 0.005f widened is 0.004999..., which prints as 0.00.
      {0, 0.005f, "resCluster0_TC 0.00.txt", "resCluster0v1._TC0.00.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(annotated_summary_name(c.cluster, c.TC), c.annotated);
    EXPECT_EQ(plain_summary_name(c.cluster, c.TC), c.plain);
  }
}

// Cluster 5: document 1 has 20 words, so the budget for 0.3 is 6 and the
// window ends once the total passes 16. Ranked: d1s1 (3 relations), d2s3,
// d3s1 (2 each, slot order), d1s2 (1); totals 5, 11, 17: the window is the
// first three, and d1s2's Follow-up to d1s1 is not noted.
class Resumir : public testing::Test {
 protected:
  Resumir() {
    NodeId a = g.adicionar_no(1, 1, "O governo anunciou <novas> medidas.");
    NodeId b = g.adicionar_no(3, 2, "A decis\xE3o foi tomada ap\xF3s reuni\xE3o.");
    g.adicionar_aresta(a, b, "Elaboration");
    NodeId c = g.adicionar_no(1, 3, "Para o ministro, a a\xE7\xE3o funciona.");
    g.adicionar_aresta(a, c, "Overlap");
    g.adicionar_aresta(b, c, "Contradiction");
    NodeId d = g.adicionar_no(
        2, 1, "Uma frase longa com quinze palavras para ficar fora da janela do resumo de hoje.");
    g.adicionar_aresta(d, a, "Follow-up");
    // Has to come after all the nodes and links, because the ranking it builds rests on the
    // relations counted in the finished graph.
    g.operador_geral();
  }

  // The two files resumir writes, as written.
  std::pair<std::string, std::string> files() {
    test::TempDir dir;
    OutputSet out;
    // resumir only collects the files in out; they can be read by name once the commit below has
    // written them. The default options leave filling off, so marked entries are not replaced.
    resumir(g, 0.3f, "", out, SummaryOptions{});
    Diagnostics d;
    EXPECT_TRUE(test::commit_in_place(out, d));
    return {test::read_file("resCluster5_TC 0.30.txt"),
            test::read_file("resCluster5v1._TC0.30.txt")};
  }

  GrafoCST g{5, 5};
};

// A relation is noted at both of its ends: Elaboration appears in the tags of d1s1 and d2s3 alike.
// The angle brackets around "novas" belong to the sentence and are written as they are, and every
// line ends in CR LF.
TEST_F(Resumir, WritesTheAnnotatedAndThePlainFileByteForByte) {
  auto [annotated, plain] = files();
  EXPECT_EQ(annotated,
            "<S1_D1:S3_D2(Elaboration):S1_D3(Overlap)>\r\n"
            "O governo anunciou <novas> medidas.\r\n"
            "<S3_D2:S1_D1(Elaboration):S1_D3(Contradiction)>\r\n"
            "A decis\xE3o foi tomada ap\xF3s reuni\xE3o.\r\n"
            "<S1_D3:S1_D1(Overlap):S3_D2(Contradiction)>\r\n"
            "Para o ministro, a a\xE7\xE3o funciona.\r\n");
  EXPECT_EQ(plain,
            "O governo anunciou <novas> medidas.\r\n"
            "A decis\xE3o foi tomada ap\xF3s reuni\xE3o.\r\n"
            "Para o ministro, a a\xE7\xE3o funciona.\r\n");
}

TEST_F(Resumir, MarkedEntriesLeaveTheFilesAndTheNotes) {
  // Marks d2s3, second in the ranking. Its 6 words still count, so the window ends at 17 as
  // before; if they did not, the total would be 11 after d3s1, not past 16, and d1s2 would come
  // in.
  g.ranque.mark(1);
  auto [annotated, plain] = files();
  EXPECT_EQ(annotated,
            "<S1_D1:S1_D3(Overlap)>\r\nO governo anunciou <novas> medidas.\r\n"
            "<S1_D3:S1_D1(Overlap)>\r\nPara o ministro, a a\xE7\xE3o funciona.\r\n");
  EXPECT_EQ(plain,
            "O governo anunciou <novas> medidas.\r\nPara o ministro, a a\xE7\xE3o funciona.\r\n");
}

TEST_F(Resumir, NothingSelectedStillGivesBothFilesEmpty) {
  // These three entries are the whole window. The fourth, d1s2, is unmarked but lies outside it,
  // so nothing is left to write.
  for (size_t i = 0; i < 3; ++i) g.ranque.mark(i);
  auto [annotated, plain] = files();
  EXPECT_EQ(annotated, "");
  EXPECT_EQ(plain, "");
}

}  // namespace
