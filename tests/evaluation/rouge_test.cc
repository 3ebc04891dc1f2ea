#include "evaluation/rouge.h"

#include <gtest/gtest.h>

#include <random>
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
       "w1 w2 w6 w7 w8\nw1 w3 w8 w9 w5",
       {"w1 w2 w3 w4 w5"},
       Measure::kRougeLsum,
       4.0 / 5,
       4.0 / 10,
       8.0 / 15},
      {"bigrams of the paper's case, one of them across the line end",
       "w1 w2 w6 w7 w8\nw1 w3 w8 w9 w5",
       {"w1 w2 w3 w4 w5"},
       Measure::kRouge2,
       1.0 / 4,
       1.0 / 9,
       2.0 / 13},
      {"a repeated word hits only as often as the reference has it",
       "the the the the",
       {"the cat the"},
       Measure::kRouge1,
       2.0 / 3,
       2.0 / 4,
       4.0 / 7},
      {"a repeated bigram is clipped too",
       "a b a b",
       {"a b x a b a b"},
       Measure::kRouge2,
       3.0 / 6,
       3.0 / 3,
       2.0 / 3},
      {"no bigram in common", "the the the the", {"the cat the"}, Measure::kRouge2, 0, 0, 0},
      {"bigrams run across line ends",
       "a b\nc d",
       {"b c"},
       Measure::kRouge2,
       1.0 / 1,
       1.0 / 3,
       1.0 / 2},
      {"several references pool their hits and sizes",
       "a b c",
       {"a b", "c d e"},
       Measure::kRouge1,
       3.0 / 5,
       3.0 / 6,
       6.0 / 11},
      {"each reference may use every occurrence in the summary",
       "a",
       {"a", "a"},
       Measure::kRougeLsum,
       1,
       1,
       1},
      {"within one reference, LCS hits use up the summary's occurrences",
       "a",
       {"a\na"},
       Measure::kRougeLsum,
       1.0 / 2,
       1.0 / 1,
       2.0 / 3},
      // "a b" against "b a": both LCS cells tie, so the walk goes up and
      // takes "a", which leaves nothing for the second reference sentence.
      {"on a tie the LCS walk drops a reference token",
       "b a",
       {"a b\na"},
       Measure::kRougeLsum,
       1.0 / 3,
       1.0 / 2,
       2.0 / 5},
      // rougeL takes each text as one sequence: the order of the lines counts
      // and a common subsequence runs across line ends.
      {"rougeL: sentences in another order match less",
       "c d\na b",
       {"a b c d"},
       Measure::kRougeL,
       2.0 / 4,
       2.0 / 4,
       2.0 / 4},
      {"rougeLsum: sentences in another order match alike",
       "c d\na b",
       {"a b c d"},
       Measure::kRougeLsum,
       1,
       1,
       1},
      {"rougeL: a subsequence runs across line ends",
       "b a",
       {"a b\na"},
       Measure::kRougeL,
       2.0 / 3,
       2.0 / 2,
       0.8},
      {"rougeL pools its references too",
       "a b c",
       {"c b", "a c"},
       Measure::kRougeL,
       3.0 / 4,
       3.0 / 6,
       0.6},
      {"an empty summary scores 0", "", {"a b"}, Measure::kRouge1, 0, 0, 0},
      {"a summary of blank lines scores 0", "\r\n\r\n", {"a b"}, Measure::kRougeLsum, 0, 0, 0},
      {"words compare lower-cased, punctuation apart",
       "N\xC3O, disse.",
       {"n\xE3o disse"},
       Measure::kRouge2,
       1,
       1,
       1},
      // ROUGE-SU4: the summary has the pairs ab ac bc and the tokens a b c;
      // the reference ac, a and c.
      {"SU4 counts skip-bigrams and unigrams",
       "a b c",
       {"a c"},
       Measure::kRougeSU4,
       3.0 / 3,
       3.0 / 6,
       2.0 / 3},
      // Six tokens: 15 pairs at most 4 apart and 6 unigrams; "a ... b" is one.
      {"SU4 pairs two words with 4 between them",
       "a x x x x b",
       {"a b"},
       Measure::kRougeSU4,
       3.0 / 3,
       3.0 / 21,
       2 * (3.0 / 21) / (1 + 3.0 / 21)},
      // Seven tokens: 20 pairs and 7 unigrams; "a ... b" is none.
      {"SU4 does not pair two words with 5 between them",
       "a x x x x x b",
       {"a b"},
       Measure::kRougeSU4,
       2.0 / 3,
       2.0 / 27,
       2 * (2.0 / 3) * (2.0 / 27) / (2.0 / 3 + 2.0 / 27)},
      {"SU4 pairs run across line ends", "a\nb", {"a b"}, Measure::kRougeSU4, 1, 1, 1},
      // The summary: a a and the pair aa; the reference: a a a and aa three times.
      {"SU4 clips repeated keys", "a a", {"a a a"}, Measure::kRougeSU4, 3.0 / 6, 3.0 / 3, 2.0 / 3},
      {"SU4 pools references as the others",
       "a b",
       {"a b", "c"},
       Measure::kRougeSU4,
       3.0 / 4,
       3.0 / 6,
       2 * 0.75 * 0.5 / 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tokenizer tokenizer;
    Vocabulary vocabulary;
    TokenText summary = tokenizer.tokens(c.summary, vocabulary);
    std::vector<TokenText> references;
    for (const char* r : c.references) references.push_back(tokenizer.tokens(r, vocabulary));
    Score s = rouge_scores(summary, references, kAllMeasures,
                           ReferencesCombine::kPooled)[static_cast<size_t>(c.measure)];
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

TEST(Rouge, ScoresOnlyTheMeasuresAskedFor) {
  Tokenizer tokenizer;
  Vocabulary vocabulary;
  TokenText summary = tokenizer.tokens("a b c", vocabulary);
  std::vector<TokenText> references = {tokenizer.tokens("a b", vocabulary)};
  const Measure su4[] = {Measure::kRougeSU4};
  Scores s = rouge_scores(summary, references, su4, ReferencesCombine::kMean);
  EXPECT_EQ(s[static_cast<size_t>(Measure::kRouge1)].f, 0.0);
  EXPECT_GT(s[static_cast<size_t>(Measure::kRougeSU4)].f, 0.0);
  // One reference: every combination is the pooled score.
  for (ReferencesCombine c : {ReferencesCombine::kMean, ReferencesCombine::kMax}) {
    EXPECT_EQ(rouge_scores(summary, references, kAllMeasures, c)[2].f,
              rouge_l(summary, references).f);
  }
}

// ROUGE-L's hits as the plain LCS table gives them, the walk back taking a
// match, else the left cell when it is greater, else the upper one.
int64_t table_lcs_hits(const TokenText& summary, const TokenText& reference) {
  std::vector<int32_t> unused;
  for (const TokenSentence& c : summary.sentences) {
    for (Token t : c) {
      if (static_cast<size_t>(t) >= unused.size()) unused.resize(static_cast<size_t>(t) + 1, 0);
      ++unused[static_cast<size_t>(t)];
    }
  }
  int64_t hits = 0;
  for (const TokenSentence& r : reference.sentences) {
    std::vector<char> on(r.size(), 0);
    for (const TokenSentence& c : summary.sentences) {
      const size_t m = r.size(), n = c.size();
      std::vector<std::vector<int>> t(m + 1, std::vector<int>(n + 1, 0));
      for (size_t i = 1; i <= m; ++i) {
        for (size_t j = 1; j <= n; ++j) {
          t[i][j] = r[i - 1] == c[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
        }
      }
      for (size_t i = m, j = n; i > 0 && j > 0;) {
        if (r[i - 1] == c[j - 1]) {
          on[--i] = 1;
          --j;
        } else if (t[i][j - 1] > t[i - 1][j]) {
          --j;
        } else {
          --i;
        }
      }
    }
    for (size_t i = 0; i < r.size(); ++i) {
      if (on[i] && unused[static_cast<size_t>(r[i])] > 0) {
        --unused[static_cast<size_t>(r[i])];
        ++hits;
      }
    }
  }
  return hits;
}

// The LCS is computed 64 columns at a time: sentences of every length
// around the word edges, and alphabets small enough for many ties, give
// the plain table's hits.
TEST(Rouge, LongestCommonSubsequencesAgreeWithThePlainTable) {
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    const int alphabet = 2 + round % 6;
    auto sentence = [&](size_t max_length) {
      TokenSentence s(std::uniform_int_distribution<size_t>(0, max_length)(rng));
      for (Token& t : s) t = std::uniform_int_distribution<Token>(0, alphabet - 1)(rng);
      return s;
    };
    const size_t longest = round % 4 == 0 ? 200 : 70;
    TokenText summary, reference;
    for (int k = 0; k < 3; ++k) summary.sentences.push_back(sentence(longest));
    for (int k = 0; k < 2; ++k) reference.sentences.push_back(sentence(longest));
    const int64_t hits = table_lcs_hits(summary, reference);
    const Score s = rouge_lsum(summary, std::span<const TokenText>(&reference, 1));
    const size_t size = reference.size();
    ASSERT_DOUBLE_EQ(s.recall, size == 0 ? 0.0 : static_cast<double>(hits) / size)
        << "round " << round;
  }
}

}  // namespace
