/*
 * Checks reranquearPelorama, which reads sentences with scores from a cluster's Debug file and
 * combines them with a final ranking, and buscarSenGrafo, which looks a sentence up by text and
 * document number. An entry found in the ranking gets the sum of both scores, any other keeps the
 * score from the file. The result is sorted by falling score, with ties in file order. The table
 * cases share one small ranking and compare order, scores and warnings.
 */
#include "ranking/rerank.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Holds what differs between cases; the remaining fields of a result have the same expected values
// in all cases and are checked in the loop.
struct Expected {
  int32_t documento;
  std::string texto;
  // The combined score, held within 32 bits: 2147483647 from the file plus 5 from the ranking
  // stays 2147483647, and the sum itself gives no warning.
  int32_t pontuacao;
};

// The sentence number comes before the document number, as in the NoSENCST constructor. Swapping
// them compiles but breaks the lookups by document.
NoSENCST ranked(int32_t sentenca, int32_t documento, std::string texto,
                int32_t pontuacao, bool marcada = false) {
  NoSENCST no(sentenca, documento, 7, std::move(texto));
  no.pontuacao = pontuacao;
  no.marcada = marcada;
  return no;
}

// The final ranking the file's entries are looked up in.
std::vector<NoSENCST> final_ranking() {
  // The scores 5, 3 and 2 enter the sums expected in kCases, so changing one changes many cases.
  // The third entry is marked to show that marked sentences are found too: "Sim." with 4 in the
  // file gives 6.
  return {ranked(4, 1, "Choveu muito ontem.", 5),
          ranked(2, 2, "O presidente chegou.", 3),
          ranked(1, 3, "Sim.", 2, /*marcada=*/true)};
}

struct Case {
  const char* name;
  std::string content;
  std::vector<Expected> expected;  // in result order
  std::string warnings;
};

// In the first case "Choveu muito ontem." stands under [D2] but is ranked in document 1, so it is
// not found and keeps 12; the other entry gets 7 + 3 = 10 and comes second. The word after a
// closed entry is taken as its score whatever it looks like: in "<Choveu muito ontem.> [D2]" it
// reads as 0, giving 5 + 0, and the current document stays 1. The lowest score is written
// -2147483647 - 1 because the literal 2147483648 does not fit an int.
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
     {{0, "Choveu muito ontem.", 2}, {0, "A.", 1}, {-3, "B.", 0},
      {4, "C.", -1}},
     ""},
    {"entry cut off by the end of the file is dropped",
     "[D1]\r\n<Choveu muito ontem.> 2\r\n<Cortada\r\nno meio",
     {{1, "Choveu muito ontem.", 7}},
     "tessela: warning: 'Debug7.txt': line 3: entry \"<Cortada\" is cut off "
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
     {{1, "choveu muito ontem.", 1}, {1, "Choveu muito ontem", 1},
      {2, "Choveu muito ontem.", 1}},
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
     "tessela: warning: 'Debug7.txt': line 1: document number "
     "\"[D99999999999]\" is out of range; taken as 2147483647\n"
     "tessela: warning: 'Debug7.txt': line 1: score \"2147483648\" is out of "
     "range; taken as 2147483647\n"
     "tessela: warning: 'Debug7.txt': line 2: score \"-99999999999\" is out "
     "of range; taken as -2147483648\n"},
    {"an empty file gives no entries", "", {}, ""},
};

TEST(ReranquearPelorama, ReadsEntriesAndSortsByCombinedScore) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file("Debug7.txt", c.content);
    testing::internal::CaptureStderr();
    std::vector<NoSENCST> result = reranquearPelorama(7, final_ranking());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings);
    // Has to be an ASSERT, since the loop below indexes c.expected with positions of result.
    ASSERT_EQ(result.size(), c.expected.size());
    for (size_t i = 0; i < result.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(result[i].nro_documento, c.expected[i].documento);
      EXPECT_EQ(result[i].sentenca, c.expected[i].texto);
      EXPECT_EQ(result[i].pontuacao, c.expected[i].pontuacao);
      // Entries come from the file, which has no sentence numbers, so even one found in the
      // ranking gets -1 and not the number it has there.
      EXPECT_EQ(result[i].nro_sentenca, -1);
      EXPECT_EQ(result[i].nro_colecao, 7);
      // This holds for "Sim." as well, whose ranking entry is marked: the mark is not carried
      // over.
      EXPECT_FALSE(result[i].marcada);
      EXPECT_TRUE(result[i].incidentes().empty());
    }
  }
}

// The ranking nodes carry cluster 7 while the call asks for 123, and the entry still gets 1 + 5 =
// 6: the lookup does not compare clusters.
TEST(ReranquearPelorama, ClusterNumbersOfAnyLengthNameTheFile) {
  test::TempDir dir;
  test::write_file("Debug123.txt", "[D1] <Choveu muito ontem.> 1");
  std::vector<NoSENCST> result = reranquearPelorama(123, final_ranking());
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].nro_colecao, 123);
  EXPECT_EQ(result[0].pontuacao, 6);
}

// An unreadable file gives an empty result just like an empty file, and the warning tells the two
// apart.
TEST(ReranquearPelorama, UnreadableFileGivesNoEntriesAndAWarning) {
  struct Unreadable {
    bool as_folder;
    std::string warning;
  };
  const Unreadable cases[] = {
      {false,
       "tessela: warning: 'Debug7.txt': cannot be read (No such file or "
       "directory); no sentences to re-rank\n"},
      {true,
       "tessela: warning: 'Debug7.txt': cannot be read (not a regular file); "
       "no sentences to re-rank\n"},
  };
  for (const Unreadable& c : cases) {
    test::TempDir dir;
    if (c.as_folder) test::write_file("Debug7.txt/inside", "");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(reranquearPelorama(7, final_ranking()).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
  }
}

// The result is an index into the ranking, not a sentence number. For "A." in document 2 both
// index 1 and index 2 match and 1 is returned. "A" and "a." match nothing, because the text has to
// be equal byte for byte.
TEST(BuscarSenGrafo, FirstNodeWithTheTextInTheDocument) {
  std::vector<NoSENCST> r = {ranked(1, 1, "A.", 0), ranked(2, 2, "A.", 0),
                             ranked(3, 2, "A.", 0, true)};
  struct Lookup {
    std::string s;
    int32_t ndoc;
    int32_t position;
  };
  const Lookup lookups[] = {
      {"A.", 1, 0}, {"A.", 2, 1}, {"A.", 3, -1}, {"A", 2, -1}, {"a.", 1, -1}};
  for (const Lookup& l : lookups) {
    EXPECT_EQ(buscarSenGrafo(r, l.s, l.ndoc), l.position) << l.s << " " << l.ndoc;
  }
  EXPECT_EQ(buscarSenGrafo({}, "A.", 1), -1);
}

}  // namespace
