#include "graph/length.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/graph.h"
#include "test_util.h"

namespace {

using namespace tessela;

// A document of `total` words in sentences of at most 7 words, so that
// Textsize has to add several sentences up.
void document(GrafoCST& g, int32_t doc, int total) {
  for (int32_t sentence = 1; total > 0; ++sentence) {
    int n = total < 7 ? total : 7;
    g.adicionar_no(sentence, doc, test::words(n));
    total -= n;
  }
}

TEST(WordsinString, CountsRunsOfSpacesPlusOne) {
  struct Case {
    std::string text;
    int32_t words;
  };
  const Case cases[] = {
      {"", 1},
      {"a", 1},
      {"a b", 2},
      {"a  b", 2},
      {" a", 2},
      {"a ", 2},
      {"   ", 2},
      {" a b ", 4},
      {"a\tb", 1},
      {"a\r\nb", 1},
      {"\xE7\xE3o n\xE3o", 2},
      {std::string("a\0b c", 5), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(WordsinString(c.text), c.words) << '"' << c.text << '"';
}

TEST(Textsize, AddsTheWordsOfEverySentence) {
  GrafoCST g(1, 5);
  EXPECT_EQ(Textsize(g, {}), 0);
  std::vector<NodeId> d = {g.adicionar_no(1, 1, "duas palavras"), g.adicionar_no(2, 1, "")};
  EXPECT_EQ(Textsize(g, d), 3);
}

TEST(Nsencompressao, LongestDocumentTimesTheRateTruncated) {
  struct Case {
    std::vector<int> documents;  // words per slot; 0 leaves the slot empty
    float TC;
    int32_t budget;
    int32_t longest;  // its document number
  };
  const Case cases[] =
      {
          {{100}, 0.3f, 30, 1},
          {{57}, 0.3f, 17, 1},
          {{33}, 0.3f, 9, 1},
          {{}, 0.3f, 0, 0},
          {{0, 0, 0}, 0.3f, 0, 0},
          {{100, 57}, 0.3f, 30, 1},  // the longest document alone, not the sum
          {{57, 100}, 0.3f, 30, 2},
          {{10}, 0.7f, 6, 1},  // a float product would round up to 7
          {{0, 40}, 0.3f, 12, 2},
          {{0, 40}, 0.7f, 27, 2},
          {{40, 40}, 0.3f, 12, 1},  // the first of equals
      };
  for (const Case& c : cases) {
    GrafoCST g(1, 5);
    for (size_t i = 0; i < c.documents.size(); ++i) {
      document(g, static_cast<int32_t>(i + 1), c.documents[i]);
    }
    SCOPED_TRACE("first document " + std::to_string(c.documents.empty() ? -1 : c.documents[0]));
    EXPECT_EQ(g.nsencompressao(c.TC), c.budget);
    EXPECT_EQ(word_budget(g, c.TC).longest_document, c.longest);
  }
}

}  // namespace
