#include "summary/length.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/graph.h"

namespace {

std::string palavras(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i == 0 ? "w" : " w";
  return s;
}

// A document of `total` words in sentences of at most 7 words, so that
// Textsize has to add several sentences up.
void documento(GrafoCST& g, int32_t doc, int total) {
  for (int32_t sen = 1; total > 0; ++sen) {
    int n = total < 7 ? total : 7;
    g.adicionar_no(sen, doc, palavras(n));
    total -= n;
  }
}

TEST(WordsinString, CountsRunsOfSpacesPlusOne) {
  struct Caso {
    std::string texto;
    int32_t palavras;
  };
  const Caso casos[] = {
      {"", 1},          {"a", 1},         {"a b", 2},
      {"a  b", 2},      {" a", 2},        {"a ", 2},
      {"   ", 2},       {" a b ", 4},     {"a\tb", 1},
      {"a\r\nb", 1},    {"\xE7\xE3o n\xE3o", 2},
      {std::string("a\0b c", 5), 2},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(WordsinString(c.texto), c.palavras) << '"' << c.texto << '"';
  }
}

TEST(Textsize, AddsTheWordsOfEverySentence) {
  EXPECT_EQ(Textsize({}), 0);
  std::vector<NoSENCST> d = {NoSENCST(1, 1, 1, "duas palavras"),
                             NoSENCST(2, 1, 1, "")};
  EXPECT_EQ(Textsize(d), 3);
}

TEST(Nsencompressao, LongestDocumentTimesTheRateTruncated) {
  struct Caso {
    std::vector<int> documentos;  // words per slot; 0 leaves the slot empty
    float TC;
    int32_t orcamento;
  };
  const Caso casos[] = {
      {{100}, 0.3f, 30},
      {{57}, 0.3f, 17},
      {{33}, 0.3f, 9},
      {{}, 0.3f, 0},
      {{0, 0, 0}, 0.3f, 0},
      {{100, 57}, 0.3f, 30},  // the longest document alone, not the sum
      {{57, 100}, 0.3f, 30},
      {{10}, 0.7f, 6},        // a float product would round up to 7
      {{0, 40}, 0.3f, 12},
      {{0, 40}, 0.7f, 27},
  };
  for (const Caso& c : casos) {
    GrafoCST g(1, 5);
    for (size_t i = 0; i < c.documentos.size(); ++i) {
      documento(g, static_cast<int32_t>(i + 1), c.documentos[i]);
    }
    EXPECT_EQ(g.nsencompressao(c.TC), c.orcamento)
        << "first document " << (c.documentos.empty() ? -1 : c.documentos[0])
        << ", TC " << c.TC;
  }
}

}  // namespace
