/*
 * Writes small Debug files and checks how reranquearPelorama turns them into scored sentences, and
 * how buscarSenGrafo looks a sentence up in a ranking. An entry's own score is raised by the
 * ranking's score when text and document both match, and the result is sorted from the highest sum
 * down. A table of contents covers the reading rules and the warnings, and a second one the inputs
 * that make the call fail. Files are named relative to the working folder, so a TempDir has to
 * exist before the first write.
 */
#include "ranking/rerank.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using namespace tessela;

struct Expected {
  int32_t documento;
  std::string texto;
  // The sum, not the number in the file: 7 in the file plus 3 in the ranking gives 10. An entry
  // that is not found keeps the file's number alone.
  int32_t pontuacao;
};

// The final ranking of cluster 7 the file's entries are looked up in; its
// last entry removed.
class FinalRanking {
 public:
  FinalRanking() {
    add(4, 1, "Choveu muito ontem.", 5);
    add(2, 2, "O presidente chegou.", 3);
    add(1, 3, "Sim.", 2);
    // Built after the three adds, since it takes their order and the node count.
    g.ranque = Ranking(order_, g.node_count());
    // Position 2 is "Sim.", which must still lend its score: the case with "<Sim.> 4" expects 4 +
    // 2 = 6.
    g.ranque.mark(2);
  }
  GrafoCST g{7, 5};

 private:
  // Sentence number first, then document. No relation is added to this graph, so the score is set
  // by hand, and the order of the calls becomes the order of the ranking.
  void add(int32_t s, int32_t d, const char* text, int32_t score) {
    NodeId id = g.adicionar_no(s, d, text);
    g.node(id).pontuacao = score;
    order_.push_back(id);
  }
  std::vector<NodeId> order_;
};

struct Case {
  const char* name;
  std::string content;
  std::vector<Expected> expected;  // in result order
  // The complete diagnostics text; empty means that the case must give no message.
  std::string warnings;
};

// In the first case both entries follow [D2]: "O presidente chegou." is found there and gets 7 + 3
// = 10, while "Choveu muito ontem." is ranked under document 1, keeps its 12 and comes first.
// Equal sums keep file order, as B, C and E do at 0. Sums are held at the 32-bit ends as well:
// 2147483647 + 5 stays 2147483647, without a warning, since only numbers out of range in the file
// give one.
const Case kCases[] = {
    {"entries of the example",
     "[D2] <O presidente chegou.> 7\r\n<Choveu muito ontem.> 12\r\n",
     {{2, "Choveu muito ontem.", 12}, {2, "O presidente chegou.", 10}},
     ""},
    {"second of two markers in a row wins",
     "[D1] [D2] <O presidente chegou.> 1",
     {{2, "O presidente chegou.", 4}},
     ""},
    {"marker after an entry changes the following entries only",
     "[D1] <Choveu muito ontem.> 1 [D2] <O presidente chegou.> 1",
     {{1, "Choveu muito ontem.", 6}, {2, "O presidente chegou.", 4}},
     ""},
    {"score word beginning with [ is a score, not a marker",
     "[D1] <Choveu muito ontem.> [D2] <O presidente chegou.> 1",
     {{1, "Choveu muito ontem.", 5}, {1, "O presidente chegou.", 1}},
     ""},
    {"score word beginning with < is a score, not an entry",
     "[D1] <Choveu muito ontem.> <O presidente chegou.> 4",
     {{1, "Choveu muito ontem.", 5}},
     ""},
    {"> alone closes the entry and leaves the separating space",
     "[D1] <Choveu muito ontem. > 2",
     {{1, "Choveu muito ontem. ", 2}},
     ""},
    {"white space runs inside an entry become single spaces",
     "[D1]\n<Choveu \t muito\r\n\r\n  ontem.>\n1",
     {{1, "Choveu muito ontem.", 6}},
     ""},
    {"one-word entries close at once; marked ranking entries are found",
     "[D3] <Sim.> 4 <Nao.> 1 <> 0",
     {{3, "Sim.", 6}, {3, "Nao.", 1}, {3, "", 0}},
     ""},
    {"entries before any marker belong to document 0",
     "<Choveu muito ontem.> 2 [D1] <Choveu muito ontem.> 2",
     {{1, "Choveu muito ontem.", 7}, {0, "Choveu muito ontem.", 2}},
     ""},
    {"markers without digits give document 0; sign and digits are read",
     "[D1] [D] <Choveu muito ontem.> 2 [ <A.> 1 [D-3] <B.> 0 [x+4y <C.> -1",
     {{0, "Choveu muito ontem.", 2}, {0, "A.", 1}, {-3, "B.", 0}, {4, "C.", -1}},
     ""},
    {"entry cut off by the end of the file is dropped",
     "[D1]\r\n<Choveu muito ontem.> 2\r\n<Cortada\r\nno meio",
     {{1, "Choveu muito ontem.", 7}},
     "Debug7.txt:3: warning: entry \"<Cortada\" is cut off "
     "by the end of the file; dropped\n"},
    {"end of the file right after the closing word scores 0",
     "[D1] <Choveu muito ontem.>",
     {{1, "Choveu muito ontem.", 5}},
     ""},
    {"duplicates are both kept, each with the ranking score",
     "[D1] <Choveu muito ontem.> 1 <Choveu muito ontem.> 2",
     {{1, "Choveu muito ontem.", 7}, {1, "Choveu muito ontem.", 6}},
     ""},
    {"a text differing in any byte or document is not found",
     "[D1] <choveu muito ontem.> 1 <Choveu muito ontem> 1 [D2] "
     "<Choveu muito ontem.> 1",
     {{1, "choveu muito ontem.", 1}, {1, "Choveu muito ontem", 1}, {2, "Choveu muito ontem.", 1}},
     ""},
    {"score words: digits prefix, none, negative; stable ties",
     "[D9] <A.> -3 <B.> 0 <C.> abc <D.> 12abc <E.> +0",
     {{9, "D.", 12}, {9, "B.", 0}, {9, "C.", 0}, {9, "E.", 0}, {9, "A.", -3}},
     ""},
    {"numbers beyond 32 bits are held at the ends of the range",
     "[D99999999999] <A.> 2147483648\n[D1] <B.> -99999999999 "
     "<Choveu muito ontem.> 2147483647 <C.> -2147483648",
     {{2147483647, "A.", 2147483647},
      {1, "Choveu muito ontem.", 2147483647},
      {1, "B.", -2147483647 - 1},
      {1, "C.", -2147483647 - 1}},
     "Debug7.txt:1: warning: document number "
     "\"[D99999999999]\" is out of range; taken as 2147483647\n"
     "Debug7.txt:1: warning: score \"2147483648\" is out of "
     "range; taken as 2147483647\n"
     "Debug7.txt:2: warning: score \"-99999999999\" is out "
     "of range; taken as -2147483648\n"},
    {"an empty file gives no entries", "", {}, ""},
};

TEST(ReranquearPelorama, ReadsEntriesAndSortsByCombinedScore) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file("Debug7.txt", c.content);
    FinalRanking f;
    Diagnostics d;
    std::vector<RerankedSentence> result;
    ASSERT_TRUE(reranquearPelorama(7, f.g, f.g.ranque, kDefaultMaxInputBytes, d, result).ok());
    EXPECT_EQ(d.text(), c.warnings);
    // Stops here on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(result.size(), c.expected.size());
    for (size_t i = 0; i < result.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(result[i].nro_documento, c.expected[i].documento);
      EXPECT_EQ(result[i].sentenca, c.expected[i].texto);
      EXPECT_EQ(result[i].pontuacao, c.expected[i].pontuacao);
    }
  }
}

TEST(ReranquearPelorama, ClusterNumbersOfAnyLengthNameTheFile) {
  test::TempDir dir;
  test::write_file("Debug123.txt", "[D1] <Choveu muito ontem.> 1");
  FinalRanking f;
  Diagnostics d;
  std::vector<RerankedSentence> result;
  // The graph was made for cluster 7, so the 123 in the file name can only come from this
  // argument.
  ASSERT_TRUE(reranquearPelorama(123, f.g, f.g.ranque, kDefaultMaxInputBytes, d, result).ok());
  ASSERT_EQ(result.size(), 1u);
  // 1 from the file plus 5 from the ranking.
  EXPECT_EQ(result[0].pontuacao, 6);
}

// Without its input the cluster cannot be re-ranked: a failure, not an
// empty result that would replace an earlier one.
TEST(ReranquearPelorama, AFileThatCannotBeReadFails) {
  struct Unreadable {
    // Also steers the setup: the name "missing" is compared below to leave the file out.
    const char* name;
    bool as_folder;
    uint64_t limit;
    std::string message;
  };
  const Unreadable cases[] = {
      {"missing", false, kDefaultMaxInputBytes,
       "'Debug7.txt': cannot be read: " + test::reason(ENOENT)},
      {"a folder", true, kDefaultMaxInputBytes, "'Debug7.txt': cannot be read: not a regular file"},
      {"too large", false, 10,
       "'Debug7.txt': cannot be read: it has 28 bytes, more than the limit of 10"},
  };
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    if (c.as_folder) {
      // A file below Debug7.txt makes that name a folder.
      test::write_file("Debug7.txt/inside", "");
    } else if (std::string(c.name) != "missing") {
      // These are the 28 bytes that the "too large" message counts; a change of the text changes
      // that number.
      test::write_file("Debug7.txt", "[D1] <Choveu muito ontem.> 1");
    }
    FinalRanking f;
    Diagnostics d;
    std::vector<RerankedSentence> result;
    EXPECT_EQ(reranquearPelorama(7, f.g, f.g.ranque, c.limit, d, result).message(), c.message);
    EXPECT_TRUE(result.empty());
  }
}

TEST(BuscarSenGrafo, FirstNodeWithTheTextInTheDocument) {
  GrafoCST g(7, 5);
  // Positions 1 and 2 hold the same text in document 2, so the lookup has to choose between them
  // and must give 1.
  std::vector<NodeId> order = {g.adicionar_no(1, 1, "A."), g.adicionar_no(2, 2, "A."),
                               g.adicionar_no(3, 2, "A.")};
  Ranking r(order, g.node_count());
  r.mark(2);
  struct Lookup {
    std::string s;
    int32_t ndoc;
    int32_t position;
  };
  // Document 3 has no sentence, "A" lacks the full stop and "a." differs in case: each gives -1,
  // as only an exact match counts.
  const Lookup lookups[] = {{"A.", 1, 0}, {"A.", 2, 1}, {"A.", 3, -1}, {"A", 2, -1}, {"a.", 1, -1}};
  for (const Lookup& l : lookups) {
    EXPECT_EQ(buscarSenGrafo(g, r, l.s, l.ndoc), l.position) << l.s << " " << l.ndoc;
  }
  // An empty ranking finds nothing, even though the graph itself holds the sentence.
  EXPECT_EQ(buscarSenGrafo(g, Ranking(), "A.", 1), -1);
}

}  // namespace
