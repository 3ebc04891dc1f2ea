/*
 * Checks how GrafoCST ranks its sentences and how it writes a ranking to a file. The first test
 * builds a graph from nodes and relations, runs operador_geral and reads ranque; the others fill
 * ranque by hand or leave it empty, so that imprimirRanke is tested apart from the scoring. The
 * output path comes from the root file, if there is one, and the cluster number, and the cluster
 * folder has to exist before the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "test_util.h"

namespace {

std::vector<std::string> ordem(const std::vector<NoSENCST>& ranque) {
  std::vector<std::string> r;
  for (const NoSENCST& no : ranque) {
    r.push_back("D" + std::to_string(no.nro_documento) + "S" +
                std::to_string(no.nro_sentenca) + "=" +
                std::to_string(no.pontuacao));
  }
  return r;
}

// Sentence d3s2 has two relations and the other four have one each, so it leads. The ties follow
// the document slot, then the order of mention: D1S9 stands before D1S1 although 9 is greater than
// 1.
TEST(OperadorGeral, RanksBySlotThenFirstMentionAmongEqualScores) {
  GrafoCST g(7, 5);
  // Mentioned in the order d3s5, d1s9, d3s2, d1s1, d5s7; slots 2 and 4 stay
  // empty.
  NoSENCST a = g.adicionar_no(5, 3, "a");
  NoSENCST b = g.adicionar_no(9, 1, "b");
  g.adicionar_aresta(a, b, "Overlap");
  NoSENCST c = g.adicionar_no(2, 3, "c");
  NoSENCST d = g.adicionar_no(1, 1, "d");
  g.adicionar_aresta(c, d, "Elaboration");
  NoSENCST e = g.adicionar_no(7, 5, "e");
  g.adicionar_aresta(c, e, "Citation");

  g.operador_geral();

  EXPECT_EQ(ordem(g.ranque),
            (std::vector<std::string>{"D3S2=2", "D1S9=1", "D1S1=1", "D3S5=1",
                                      "D5S7=1"}));
  // The graph's own nodes carry their scores too.
  EXPECT_EQ((*g.documentos[2])[1].pontuacao, 2);
  // The slot is the document number minus one and the position is the order of mention, so index 0
  // of slot 0 is D1S9.
  EXPECT_EQ((*g.documentos[0])[0].pontuacao, 1);
}

class ImprimirRanke : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is written with a backslash and a CRLF, while path_ uses a slash: the line end must
    // be dropped and the separator converted for the file to be found.
    test::write_file("Corpus_root_folder.txt", "corpus\\\r\n");
    std::filesystem::create_directories("corpus/Lumenar 3.0/C12");
  }
  static NoSENCST entrada(int32_t sen, int32_t doc, std::string texto,
                          bool marcada = false) {
    NoSENCST no(sen, doc, 12, std::move(texto));
    no.marcada = marcada;
    return no;
  }
  test::TempDir dir_;
  GrafoCST g_{12, 5};
  const std::string path_ = "corpus/Lumenar 3.0/C12/Ranque_Inicial.txt";
};

// The marked entry is left out of the file but stays in ranque, as the size check shows. Markup
// characters and single-byte accented letters pass through unchanged.
TEST_F(ImprimirRanke, WritesUnmarkedEntriesWithAnEmptyLineAfterEach) {
  g_.ranque = {entrada(7, 2, "Texto curto."),
               entrada(3, 1, "Removida pelo operador.", true),
               entrada(14, 10, "Cora\xE7\xE3o <b> \"x\" \xC9 \xE0 parte.")};
  ASSERT_TRUE(g_.imprimirRanke("Ranque_Inicial.txt"));
  EXPECT_EQ(test::read_file(path_),
            "D2_S7 Texto curto.\r\n\r\n"
            "D10_S14 Cora\xE7\xE3o <b> \"x\" \xC9 \xE0 parte.\r\n\r\n");
  EXPECT_EQ(g_.ranque.size(), 3u);
}

TEST_F(ImprimirRanke, EmptyOrAllMarkedRankingGivesAnEmptyFile) {
  // Old content is put there first, so that an empty ranking has to truncate the file and not just
  // skip the writing.
  test::write_file(path_, "old content\r\n");
  ASSERT_TRUE(g_.imprimirRanke("Ranque_Inicial.txt"));
  EXPECT_EQ(test::read_file(path_), "");

  g_.ranque = {entrada(1, 1, "x", true), entrada(2, 1, "y", true)};
  ASSERT_TRUE(g_.imprimirRanke("Ranque_Final.txt"));
  EXPECT_EQ(test::read_file("corpus/Lumenar 3.0/C12/Ranque_Final.txt"), "");
}

// The second content is shorter than the first, so a file that was overwritten without truncation
// would show a remainder.
TEST_F(ImprimirRanke, RewritingKeepsOnlyTheSecondContent) {
  g_.ranque = {entrada(1, 1, "primeira versao longa"), entrada(2, 1, "outra")};
  ASSERT_TRUE(g_.imprimirRanke("Ranque_Inicial.txt"));
  g_.ranque = {entrada(3, 2, "nova")};
  ASSERT_TRUE(g_.imprimirRanke("Ranque_Inicial.txt"));
  EXPECT_EQ(test::read_file(path_), "D2_S3 nova\r\n\r\n");
}

// Without Corpus_root_folder.txt the path begins at "Lumenar 3.0", relative to the current folder.
TEST(ImprimirRankeSemRaiz, MissingRootFileGivesARelativePath) {
  test::TempDir dir;
  std::filesystem::create_directories("Lumenar 3.0/C3");
  GrafoCST g(3, 5);
  g.ranque = {NoSENCST(4, 2, 3, "Frase.")};
  ASSERT_TRUE(g.imprimirRanke("Ranque_Final.txt"));
  EXPECT_EQ(test::read_file("Lumenar 3.0/C3/Ranque_Final.txt"),
            "D2_S4 Frase.\r\n\r\n");
}

// The cluster folder is not created on demand, and the attempt is made even though the ranking is
// empty.
TEST(ImprimirRankeSemPasta, MissingClusterFolderIsReportedAndFalse) {
  test::TempDir dir;
  GrafoCST g(3, 5);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(g.imprimirRanke("Ranque_Inicial.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessela: error: cannot create 'Lumenar 3.0/C3/Ranque_Inicial.txt': "
            "No such file or directory\n");
}

}  // namespace
