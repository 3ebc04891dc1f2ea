/*
 * Checks the way from a ranking to the summary files. Buscarrel finds the relation between two
 * nodes, selecionar_resumo takes entries from the top of the ranking within a word window and
 * notes the relations among them, and further functions format the tags and file names.
 * GrafoCST::resumir writes an annotated and a plain file, and its tests call operador_geral first,
 * because that fills ranque. The selection is tested on rankings built by hand, and once on random
 * ones against a direct pairwise computation.
 */
#include "summary/summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "summary/length.h"
#include "test_util.h"

namespace {

// Single spaces between the words make WordsinString return exactly n for n of 1 or more. For 0
// the text is empty, which still counts as one word.
std::string palavras(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i == 0 ? "w" : " w";
  return s;
}

// Drops the document number, so it identifies entries just where the sentence numbers of a ranking
// are distinct, as in the tests that use it.
std::vector<int32_t> sentencas(const std::vector<SentencaResumo>& resumo) {
  std::vector<int32_t> r;
  for (const SentencaResumo& s : resumo) r.push_back(s.no.nro_sentenca);
  return r;
}

std::vector<std::string> notas(const SentencaResumo& s) {
  std::vector<std::string> r;
  for (const NotaRelacao& n : s.notas) {
    r.push_back("S" + std::to_string(n.nro_sentenca) + "_D" +
                std::to_string(n.nro_documento) + "(" + n.relacao + ")");
  }
  return r;
}

// The return value is the number of the list with the match, 1 to 3, or 0 for none, in which case
// rel keeps what it held. Relations are added to list 3 first, then 2, then 1, so each step shows
// the lower list winning over one filled earlier.
TEST(Buscarrel, FirstMatchByListThenPositionAndNoMatchLeavesRelAlone) {
  NoSENCST e(1, 1, 1, "e");
  NoSENCST p(2, 2, 1, "p");
  NoSENCST q(3, 2, 1, "q");
  std::string rel = "antes";
  EXPECT_EQ(e.buscarrel(p, rel), 0);
  EXPECT_EQ(rel, "antes");

  e.adicionar_aresta(3, p, "Equivalence");
  EXPECT_EQ(e.buscarrel(p, rel), 3);
  EXPECT_EQ(rel, "Equivalence");
  // The first relation in list 2 belongs to q, so a search that took the head of the list would
  // answer Summary. For p the first match is Overlap, and the later Modality is not reported.
  e.adicionar_aresta(2, q, "Summary");
  e.adicionar_aresta(2, p, "Overlap");
  e.adicionar_aresta(2, p, "Modality");
  EXPECT_EQ(e.buscarrel(p, rel), 2);
  EXPECT_EQ(rel, "Overlap");
  e.adicionar_aresta(1, p, "Attribution");
  EXPECT_EQ(e.buscarrel(p, rel), 1);
  EXPECT_EQ(rel, "Attribution");
  // Only the lists of the node asked are searched.
  EXPECT_EQ(p.buscarrel(e, rel), 0);
}

// With a budget of 30 the limit is 40. The words 25, 10, 8, 12 total 25, 35, 43: the third entry
// passes the limit and is still taken, the fourth is not. With 25, 15, 7, 3 the second total is
// exactly 40, which does not end the window, so the third entry comes in as well. Marked entries
// use up words without being selected.
TEST(SelecionarResumo, WindowEndsWithTheEntryThatPassesTheBudgetPlusTen) {
  struct Caso {
    const char* nome;
    std::vector<int> palavras;
    std::vector<bool> marcadas;  // missing entries are unmarked
    int32_t L;
    std::vector<int32_t> selecionadas;  // sentence numbers, 1-based positions
  };
  const Caso casos[] = {
      {"totals 25, 35, 43", {25, 10, 8, 12}, {}, 30, {1, 2, 3}},
      {"second marked", {25, 10, 8, 12}, {false, true}, 30, {1, 3}},
      {"40 is not greater", {25, 15, 7, 3}, {}, 30, {1, 2, 3}},
      {"marked words still count", {25, 10, 8, 12}, {true}, 30, {2, 3}},
      {"first entry over budget", {45, 3, 2}, {}, 30, {1}},
      {"everything fits", {5, 5, 5}, {}, 30, {1, 2, 3}},
      {"budget zero", {4, 4, 4, 4}, {}, 0, {1, 2, 3}},
      {"empty ranking", {}, {}, 30, {}},
      {"window all marked", {30, 20, 1}, {true, true}, 30, {}},
  };
  for (const Caso& c : casos) {
    std::vector<NoSENCST> ranque;
    for (size_t i = 0; i < c.palavras.size(); ++i) {
      ranque.emplace_back(static_cast<int32_t>(i + 1), 1, 1, palavras(c.palavras[i]));
      // The size test comes first so that a short list is not read past its end: {true} marks the
      // first entry and leaves the rest unmarked.
      ranque.back().marcada = i < c.marcadas.size() && c.marcadas[i];
    }
    EXPECT_EQ(sentencas(selecionar_resumo(ranque, c.L)), c.selecionadas) << c.nome;
  }
}

TEST(SelecionarResumo, NotesFollowTheRankingOfUnmarkedWindowPartners) {
  std::vector<NoSENCST> ranque = {
      NoSENCST(1, 1, 1, "e"),   NoSENCST(2, 1, 1, "p1"),
      NoSENCST(3, 2, 1, "p2"),  NoSENCST(4, 2, 1, "p3 marcada"),
      NoSENCST(5, 3, 1, palavras(10)), NoSENCST(6, 3, 1, "fora da janela")};
  ranque[3].marcada = true;
  // A reference into the vector, so ranque must not grow from here on; a reallocation would leave
  // e dangling.
  NoSENCST& e = ranque[0];
  // The relations are added in an order unlike the ranking, and across all three lists. The notes
  // still come out as S2, S3, S5, so neither the list nor the time of adding decides their order.
  // S4 drops out as marked and S6 as outside the window.
  e.adicionar_aresta(2, ranque[4], "Elaboration");
  e.adicionar_aresta(2, ranque[5], "Follow-up");
  e.adicionar_aresta(3, ranque[1], "Overlap");
  e.adicionar_aresta(3, ranque[3], "Identity");
  e.adicionar_aresta(1, ranque[2], "Citation");
  e.adicionar_aresta(3, e, "Identity");  // itself: never noted
  // Budget 0: totals 1, 2, 3, 4, 14 > 10, so the sixth entry is outside.
  std::vector<SentencaResumo> resumo = selecionar_resumo(ranque, 0);

  ASSERT_EQ(sentencas(resumo), (std::vector<int32_t>{1, 2, 3, 5}));
  EXPECT_EQ(notas(resumo[0]), (std::vector<std::string>{
                                  "S2_D1(Overlap)", "S3_D2(Citation)",
                                  "S5_D3(Elaboration)"}));
  // The partners' own lists are empty: E's lists give them no notes.
  EXPECT_TRUE(resumo[1].notas.empty());
  EXPECT_TRUE(resumo[3].notas.empty());
}

// A partner gets one note however many relations lead to it. Overlap wins over the earlier
// Equivalence because list 2 is searched before list 3; Attribution then wins from list 1, where
// it stands before Citation.
TEST(SelecionarResumo, NoteNameComesFromIncidentesThenSaentesThenNeutras) {
  std::vector<NoSENCST> ranque = {NoSENCST(1, 1, 1, "e"), NoSENCST(2, 2, 1, "p")};
  NoSENCST& e = ranque[0];
  e.adicionar_aresta(3, ranque[1], "Equivalence");
  e.adicionar_aresta(2, ranque[1], "Overlap");
  EXPECT_EQ(notas(selecionar_resumo(ranque, 30)[0]),
            (std::vector<std::string>{"S2_D2(Overlap)"}));
  e.adicionar_aresta(1, ranque[1], "Attribution");
  e.adicionar_aresta(1, ranque[1], "Citation");
  EXPECT_EQ(notas(selecionar_resumo(ranque, 30)[0]),
            (std::vector<std::string>{"S2_D2(Attribution)"}));
}

// The relation leads to a node reading "texto antigo" and the ranking holds "texto novo", yet
// sentence 2, document 2, cluster 4 agree, so the note is made. A sentence whose text was replaced
// thus keeps its notes. The relation to cluster 5 adds no second note.
TEST(SelecionarResumo, PartnerMatchesByNumbersWhateverItsText) {
  std::vector<NoSENCST> ranque = {NoSENCST(1, 1, 4, "e"),
                                  NoSENCST(2, 2, 4, "texto novo")};
  ranque[0].adicionar_aresta(2, NoSENCST(2, 2, 4, "texto antigo"), "Summary");
  ranque[0].adicionar_aresta(2, NoSENCST(2, 2, 5, "outro cluster"), "Modality");
  EXPECT_EQ(notas(selecionar_resumo(ranque, 30)[0]),
            (std::vector<std::string>{"S2_D2(Summary)"}));
}

// The notes of every selected entry are what asking buscarrel about every
// other unmarked window entry, in ranking order, gives; checked on random
// rankings with self relations, repeated relations and repeated sentences.
TEST(SelecionarResumo, NotesAgreeWithAskingEveryWindowPartner) {
  const char* nomes[] = {"Overlap", "Elaboration", "Citation", "Identity"};
  std::mt19937 rng(20240611);
  // Gives 0 to n - 1 and needs n above 0. The seed is fixed, so a failing round comes back when
  // the same build is run again.
  auto ate = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int rodada = 0; rodada < 200; ++rodada) {
    const int n = 1 + ate(25);
    std::vector<NoSENCST> ranque;
    for (int i = 0; i < n; ++i) {
      // One entry in ten, the first excepted, takes the number of an earlier position. Different k
      // give different pairs: k = 7 is sentence 2 of document 2, k = 1 sentence 2 of document 1. A
      // repeat shares the numbers but may have a text of another length.
      int k = ate(10) == 0 && i > 0 ? ate(i) : i;  // now and then a repeat
      ranque.emplace_back(k % 6 + 1, k / 6 + 1, 1, palavras(1 + ate(8)));
      ranque.back().marcada = ate(5) == 0;
    }
    // Both ends are drawn independently, so a sentence may be related to itself or several times
    // to the same partner.
    for (int r = 0; r < 3 * n; ++r) {
      ranque[static_cast<size_t>(ate(n))].adicionar_aresta(
          1 + ate(3), ranque[static_cast<size_t>(ate(n))], nomes[ate(4)]);
    }
    const int32_t L = ate(40);

    std::vector<std::string> esperado;
    int64_t total = 0;
    // Computes the window a second time, independently of selecionar_resumo. The words are added
    // before the test, so the entry that passes the limit is inside, and fim ends one past it:
    // with L = 0 and four words each, the totals 4, 8, 12 give fim = 3.
    size_t fim = 0;
    while (fim < ranque.size()) {
      total += WordsinString(ranque[fim++].sentenca);
      if (total > L + 10) break;
    }
    for (size_t i = 0; i < fim; ++i) {
      if (ranque[i].marcada) continue;
      std::string linha = std::to_string(i) + ":";
      for (size_t j = 0; j < fim; ++j) {
        std::string rel;
        // Here j != i leaves out the entry's own position and nothing more: the same sentence
        // repeated elsewhere in the window is still asked about. A fresh rel for each j keeps a
        // name from passing on to the next partner.
        if (j != i && !ranque[j].marcada && ranque[i].buscarrel(ranque[j], rel) != 0) {
          linha += " " + std::to_string(ranque[j].nro_sentenca) + "/" +
                   std::to_string(ranque[j].nro_documento) + " " + rel;
        }
      }
      esperado.push_back(linha);
    }

    std::vector<std::string> obtido;
    size_t pos = 0;
    for (const SentencaResumo& s : selecionar_resumo(ranque, L)) {
      // A selected entry does not tell its ranking position, so it is recovered by scanning
      // forward over marked entries and those with another text or other numbers. Numbers alone
      // would not do, since repeats share them. The scan does not go back, so results out of
      // ranking order fail. An entry that is not found gets a position of fim or more, which no
      // expected line has.
      while (pos < fim && (ranque[pos].marcada || ranque[pos].sentenca != s.no.sentenca ||
                           !(ranque[pos] == s.no))) {
        ++pos;
      }
      std::string linha = std::to_string(pos++) + ":";
      for (const NotaRelacao& nota : s.notas) {
        linha += " " + std::to_string(nota.nro_sentenca) + "/" +
                 std::to_string(nota.nro_documento) + " " + nota.relacao;
      }
      obtido.push_back(linha);
    }
    // Stops at the first round that differs, as later rounds would add nothing but noise.
    ASSERT_EQ(obtido, esperado) << "round " << rodada;
  }
}

TEST(LinhaMarcador, IsWrittenWholeHoweverLong) {
  SentencaResumo s{NoSENCST(123456, 98765, 1, "x"), {}};
  EXPECT_EQ(linha_marcador(s), "<S123456_D98765>");
  // Each note adds 33 characters, so the whole tag has 214, enough to expose a short fixed buffer.
  // The negative document numbers show that the sign is printed as well.
  for (int i = 1; i <= 6; ++i) {
    s.notas.push_back({i * 1000, -i, "Historical-background"});
  }
  EXPECT_EQ(linha_marcador(s),
            "<S123456_D98765"
            ":S1000_D-1(Historical-background):S2000_D-2(Historical-background)"
            ":S3000_D-3(Historical-background):S4000_D-4(Historical-background)"
            ":S5000_D-5(Historical-background):S6000_D-6(Historical-background)>");
}

// The two names differ in more than "v1.": the annotated one has a space after TC and the plain
// one has not. The rate is printed with two decimals.
TEST(NomesResumo, ClusterNumberAndRatePrintedWhole) {
  struct Caso {
    int32_t cluster;
    float TC;
    const char* anotado;
    const char* simples;
  };
  const Caso casos[] = {
      {5, 0.3f, "resCluster5_TC 0.30.txt", "resCluster5v1._TC0.30.txt"},
      {123456, 0.7f, "resCluster123456_TC 0.70.txt", "resCluster123456v1._TC0.70.txt"},
      {-7, 1.0f, "resCluster-7_TC 1.00.txt", "resCluster-7v1._TC1.00.txt"},
      // 0.005f widened is 0.004999..., which prints as 0.00.
      {0, 0.005f, "resCluster0_TC 0.00.txt", "resCluster0v1._TC0.00.txt"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(nome_resumo_anotado(c.cluster, c.TC), c.anotado);
    EXPECT_EQ(nome_resumo_simples(c.cluster, c.TC), c.simples);
  }
}

// The member dir_ is constructed before SetUp runs, so the root file and cluster folder are made
// inside the temporary folder. The folder is C5, so the graphs in these tests need cluster number
// 5.
class Resumir : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_file("Corpus_root_folder.txt", "corpus\\\r\n");
    std::filesystem::create_directories(pasta_);
  }
  // Both readers have the rate 0.30 in the file name, so they fit calls of resumir(0.3f).
  std::string anotado() const { return test::read_file(pasta_ + "resCluster5_TC 0.30.txt"); }
  std::string simples() const { return test::read_file(pasta_ + "resCluster5v1._TC0.30.txt"); }

  // Cluster 5: document 1 has 20 words, so the budget for 0.3 is 6 and the
  // window ends once the total passes 16. Ranked: d1s1 (3 relations), d2s3,
  // d3s1 (2 each, slot order), d1s2 (1); totals 5, 11, 17: the window is
  // the first three, and d1s2's Follow-up to d1s1 is not noted.
  static void grafo_pequeno(GrafoCST& g) {
    NoSENCST a = g.adicionar_no(1, 1, "O governo anunciou <novas> medidas.");
    NoSENCST b = g.adicionar_no(3, 2, "A decis\xE3o foi tomada ap\xF3s reuni\xE3o.");
    g.adicionar_aresta(a, b, "Elaboration");
    NoSENCST c = g.adicionar_no(1, 3, "Para o ministro, a a\xE7\xE3o funciona.");
    g.adicionar_aresta(a, c, "Overlap");
    g.adicionar_aresta(b, c, "Contradiction");
    NoSENCST d = g.adicionar_no(
        2, 1, "Uma frase longa com quinze palavras para ficar fora da janela do resumo de hoje.");
    g.adicionar_aresta(d, a, "Follow-up");
    // Has to follow the last relation, because the scores count relations and the ranking is built
    // from those scores.
    g.operador_geral();
  }

  test::TempDir dir_;
  const std::string pasta_ = "corpus/Lumenar 3.0/C5/";
};

TEST_F(Resumir, WritesTheAnnotatedAndThePlainFileByteForByte) {
  GrafoCST g(5, 5);
  grafo_pequeno(g);
  ASSERT_TRUE(g.resumir(0.3f));
  // Each relation appears in the tags at both of its ends: Elaboration was added from d1s1 to
  // d2s3, and each names the other. The text <novas> is copied as it stands, though it looks like
  // a tag, and accented letters stay single bytes.
  EXPECT_EQ(anotado(),
            "<S1_D1:S3_D2(Elaboration):S1_D3(Overlap)>\r\n"
            "O governo anunciou <novas> medidas.\r\n"
            "<S3_D2:S1_D1(Elaboration):S1_D3(Contradiction)>\r\n"
            "A decis\xE3o foi tomada ap\xF3s reuni\xE3o.\r\n"
            "<S1_D3:S1_D1(Overlap):S3_D2(Contradiction)>\r\n"
            "Para o ministro, a a\xE7\xE3o funciona.\r\n");
  EXPECT_EQ(simples(),
            "O governo anunciou <novas> medidas.\r\n"
            "A decis\xE3o foi tomada ap\xF3s reuni\xE3o.\r\n"
            "Para o ministro, a a\xE7\xE3o funciona.\r\n");
}

TEST_F(Resumir, MarkedEntriesLeaveTheFilesAndTheNotes) {
  GrafoCST g(5, 5);
  grafo_pequeno(g);
  // Position 1 is d2s3. Its six words still count, so the window keeps its size and d1s2 does not
  // move up. Both the entry and the notes naming it disappear.
  g.ranque[1].marcada = true;
  ASSERT_TRUE(g.resumir(0.3f));
  EXPECT_EQ(anotado(),
            "<S1_D1:S1_D3(Overlap)>\r\n"
            "O governo anunciou <novas> medidas.\r\n"
            "<S1_D3:S1_D1(Overlap)>\r\n"
            "Para o ministro, a a\xE7\xE3o funciona.\r\n");
  EXPECT_EQ(simples(),
            "O governo anunciou <novas> medidas.\r\n"
            "Para o ministro, a a\xE7\xE3o funciona.\r\n");
}

TEST_F(Resumir, NothingSelectedStillCreatesBothFilesEmpty) {
  // Old content stands in the annotated file here and in the plain one further down, so each is
  // shown once to be truncated.
  test::write_file(pasta_ + "resCluster5_TC 0.30.txt", "antigo\r\n");
  GrafoCST vazio(5, 5);
  vazio.operador_geral();
  ASSERT_TRUE(vazio.resumir(0.3f));
  EXPECT_EQ(anotado(), "");
  EXPECT_EQ(simples(), "");

  GrafoCST g(5, 5);
  grafo_pequeno(g);
  // Marks the whole window. The fourth entry, unmarked but outside, is not drawn in as a
  // replacement, so nothing is selected.
  for (int i = 0; i < 3; ++i) g.ranque[static_cast<size_t>(i)].marcada = true;
  test::write_file(pasta_ + "resCluster5v1._TC0.30.txt", "antigo\r\n");
  ASSERT_TRUE(g.resumir(0.3f));
  EXPECT_EQ(anotado(), "");
  EXPECT_EQ(simples(), "");
}

TEST_F(Resumir, AFileThatCannotBeCreatedIsReportedAndTheOtherStillWritten) {
  // A folder with the name of the annotated file makes its creation fail. The plain file is still
  // written in full, so a false result does not mean that nothing was produced.
  std::filesystem::create_directories(pasta_ + "resCluster5_TC 0.30.txt");
  GrafoCST g(5, 5);
  grafo_pequeno(g);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(g.resumir(0.3f));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessela: error: cannot create "
            "'corpus/Lumenar 3.0/C5/resCluster5_TC 0.30.txt': Is a directory\n");
  EXPECT_EQ(simples(),
            "O governo anunciou <novas> medidas.\r\n"
            "A decis\xE3o foi tomada ap\xF3s reuni\xE3o.\r\n"
            "Para o ministro, a a\xE7\xE3o funciona.\r\n");
}

// Does without the fixture, as that would create the folder. One failure does not stop the other
// attempt: two messages are expected, the annotated file first.
TEST(ResumirSemPasta, BothFilesAreReportedWhenTheClusterFolderIsMissing) {
  test::TempDir dir;  // no root file either: the path is relative
  GrafoCST g(8, 5);
  g.adicionar_no(1, 1, "Frase.");
  g.operador_geral();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(g.resumir(0.3f));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessela: error: cannot create 'Lumenar 3.0/C8/resCluster8_TC 0.30.txt': "
            "No such file or directory\n"
            "tessela: error: cannot create 'Lumenar 3.0/C8/resCluster8v1._TC0.30.txt': "
            "No such file or directory\n");
}

}  // namespace
