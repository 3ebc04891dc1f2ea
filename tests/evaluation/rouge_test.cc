#include "evaluation/rouge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluation/tokens.h"

namespace {

using namespace tessela;

struct Case {
  const char* what;
  const char* summary;  // lines are sentences
  std::vector<const char*> references;
  Measure measure;
  double recall, precision, f;
};

TEST(Rouge, ScoresHandComputedCases) {
  const Case cases[] = {
      {"union LCS of the ROUGE paper: w1 w2 and w1 w3 w5 give w1 w2 w3 w5",
       "w1 w2 w6 w7 w8\nw1 w3 w8 w9 w5", {"w1 w2 w3 w4 w5"}, Measure::kRougeL,
       4.0 / 5, 4.0 / 10, 8.0 / 15},
      {"bigrams of the paper's case, one of them across the line end",
       "w1 w2 w6 w7 w8\nw1 w3 w8 w9 w5", {"w1 w2 w3 w4 w5"}, Measure::kRouge2,
       1.0 / 4, 1.0 / 9, 2.0 / 13},
      {"a repeated word hits only as often as the reference has it",
       "the the the the", {"the cat the"}, Measure::kRouge1, 2.0 / 3, 2.0 / 4, 4.0 / 7},
      {"a repeated bigram is clipped too", "a b a b", {"a b x a b a b"}, Measure::kRouge2,
       3.0 / 6, 3.0 / 3, 2.0 / 3},
      {"no bigram in common", "the the the the", {"the cat the"}, Measure::kRouge2, 0, 0, 0},
      {"bigrams run across line ends", "a b\nc d", {"b c"}, Measure::kRouge2,
       1.0 / 1, 1.0 / 3, 1.0 / 2},
      {"several references pool their hits and sizes", "a b c", {"a b", "c d e"},
       Measure::kRouge1, 3.0 / 5, 3.0 / 6, 6.0 / 11},
      {"each reference may use every occurrence in the summary", "a", {"a", "a"},
       Measure::kRougeL, 1, 1, 1},
      {"within one reference, LCS hits use up the summary's occurrences", "a", {"a\na"},
       Measure::kRougeL, 1.0 / 2, 1.0 / 1, 2.0 / 3},
      // "a b" against "b a": both LCS cells tie, so the walk goes up and
      // takes "a", which leaves nothing for the second reference sentence.
      {"on a tie the LCS walk drops a reference token", "b a", {"a b\na"}, Measure::kRougeL,
       1.0 / 3, 1.0 / 2, 2.0 / 5},
      {"an empty summary scores 0", "", {"a b"}, Measure::kRouge1, 0, 0, 0},
      {"a summary of blank lines scores 0", "\r\n\r\n", {"a b"}, Measure::kRougeL, 0, 0, 0},
      {"words compare lower-cased, punctuation apart", "N\xC3O, disse.", {"n\xE3o disse"},
       Measure::kRouge2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tokenizer tokenizer;
    Vocabulary vocabulary;
    TokenText summary = tokenizer.tokens(c.summary, vocabulary);
    std::vector<TokenText> references;
    for (const char* r : c.references) references.push_back(tokenizer.tokens(r, vocabulary));
    Score s = rouge_all(summary, references)[static_cast<size_t>(c.measure)];
    EXPECT_DOUBLE_EQ(s.recall, c.recall);
    EXPECT_DOUBLE_EQ(s.precision, c.precision);
    EXPECT_DOUBLE_EQ(s.f, c.f);
  }
}

TEST(Rouge, StemmingMatchesInflectedForms) {
  Tokenizer plain, stemming;
  ASSERT_TRUE(Tokenizer::create({{}, true}, stemming).ok());
  for (Tokenizer* tokenizer : {&plain, &stemming}) {
    Vocabulary vocabulary;
    TokenText summary = tokenizer->tokens("as chuvas fortes", vocabulary);
    std::vector<TokenText> references = {tokenizer->tokens("chuva forte", vocabulary)};
    EXPECT_DOUBLE_EQ(rouge_n(summary, references, 1).recall, tokenizer == &plain ? 0.0 : 1.0);
  }
}

}  // namespace
