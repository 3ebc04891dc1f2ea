#include "evaluation/evaluate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "corpus/run_record.h"
#include "test_util.h"

namespace {

using namespace tessela;

const char kSumarios[] = "corpus/Lumenar 3.0/C1/Sumarios/";
const char kTexts[] = "corpus/Lumenar 3.0/C1/Textos-fonte segmentados/";

std::vector<System> systems_of(const std::vector<std::string>& runs,
                               const std::vector<Baseline>& baselines = {}) {
  std::vector<System> systems;
  Diagnostics quiet;
  EXPECT_TRUE(make_systems(runs, std::nullopt, baselines, quiet, systems).ok());
  return systems;
}

std::vector<std::string> names_of(const std::vector<System>& systems) {
  std::vector<std::string> names;
  for (const System& s : systems) names.push_back(s.name);
  return names;
}

// Two runs over clusters 1 and 2; run b lacks cluster 2's summary.
class EvaluateRuns : public testing::Test {
 protected:
  void SetUp() override {
    test::write_file(std::string(kSumarios) + "A.txt", "a b c d\r\n");
    test::write_file(std::string(kSumarios) + "B.txt", "a x\r\n");
    test::write_file(std::string(kSumarios) + "old/C.txt", "x y z\r\n");  // not a reference
    test::write_file(std::string(kSumarios) + ".A.txt.swp", "a b\r\n");   // nor is this
    test::write_file("corpus/Lumenar 3.0/C2/Sumarios/A.txt", "e f\r\n");
    test::write_file("runs/a/C1/resCluster1v1._TC0.30.txt", "a b\r\n");
    test::write_file("runs/a/C2/resCluster2v1._TC0.30.txt", "e f\r\n");
    test::write_file("runs/b/C1/resCluster1v1._TC0.30.txt", "c d\r\n");
    request.root = "corpus/";
    request.first = 1;
    request.last = 2;
    request.systems = systems_of({"runs/a", "runs/b/"});
  }

  Evaluation run() { return evaluate(request, settings, tokenizer, diagnostics); }

  test::TempDir dir;
  EvaluationRequest request;
  ScoringSettings settings;
  Tokenizer tokenizer;
  Diagnostics diagnostics;
};

TEST_F(EvaluateRuns, LeavesOutAClusterThatOneSystemLacks) {
  Evaluation e = run();
  EXPECT_EQ(names_of(e.systems), (std::vector<std::string>{"runs/a", "runs/b/"}));
  ASSERT_EQ(e.clusters.size(), 1u);
  EXPECT_EQ(e.left_out, std::vector<int32_t>{2});
  EXPECT_TRUE(e.wordless.empty());
  EXPECT_EQ(diagnostics.errors(), 1);
  EXPECT_NE(diagnostics.text().find("'runs/b/C2/resCluster2v1._TC0.30.txt'"), std::string::npos)
      << diagnostics.text();
  EXPECT_NE(diagnostics.text().find("note: cluster 2 is left out"), std::string::npos)
      << diagnostics.text();

  const ClusterScores& c = e.clusters[0];
  EXPECT_EQ(c.references, 2u);
  EXPECT_EQ(c.words, (std::vector<int64_t>{2, 2}));
  // "a b" against "a b c d" and "a x": 3 hits of 6 reference words, of 2 x 2.
  EXPECT_DOUBLE_EQ(c.systems[0][0].recall, 3.0 / 6);
  EXPECT_DOUBLE_EQ(c.systems[0][0].precision, 3.0 / 4);
  EXPECT_DOUBLE_EQ(c.systems[1][0].recall, 2.0 / 6);
}

TEST_F(EvaluateRuns, ReadsTheReferencesOfAnotherFolder) {
  test::write_file("refs/C1/only.txt", "c d\r\n");
  request.references = "refs/";
  Evaluation e = run();
  ASSERT_EQ(e.clusters.size(), 1u);
  EXPECT_EQ(e.clusters[0].references, 1u);
  EXPECT_DOUBLE_EQ(e.clusters[0].systems[1][0].recall, 1.0);
  EXPECT_NE(diagnostics.text().find("'refs/C2/': cannot read the reference folder"),
            std::string::npos)
      << diagnostics.text();
}

// The three ways of combining "a b" against "a b c d" and "a x", ROUGE-1:
// alone, the first gives R 2/4, P 2/2, F 2/3; the second R 1/2, P 1/2, F 1/2.
TEST_F(EvaluateRuns, CombinesTheReferencesAsAsked) {
  request.last = 1;
  struct Case {
    ReferencesCombine combine;
    double recall, precision, f;
  };
  const Case cases[] = {
      {ReferencesCombine::kPooled, 3.0 / 6, 3.0 / 4, 2 * (0.5 * 0.75) / (0.5 + 0.75)},
      {ReferencesCombine::kMean, (0.5 + 0.5) / 2, (1.0 + 0.5) / 2, (2.0 / 3 + 0.5) / 2},
      {ReferencesCombine::kMax, 0.5, 1.0, 2.0 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(combine_name(c.combine)));
    settings.combine = c.combine;
    Evaluation e = run();
    ASSERT_EQ(e.clusters.size(), 1u);
    const Score& s = e.clusters[0].systems[0][0];
    EXPECT_DOUBLE_EQ(s.recall, c.recall);
    EXPECT_DOUBLE_EQ(s.precision, c.precision);
    EXPECT_DOUBLE_EQ(s.f, c.f);
  }
}

// Against the reference "b c e f", runs of 5 and 2 words cut to a length:
// each keeps its lines whole while they fit, then cuts the next.
TEST_F(EvaluateRuns, CutsEverySummaryAsTheLengthRuleSays) {
  test::write_file("refs/C1/r.txt", "b c e f\r\n");
  test::write_file("runs/a/C1/resCluster1v1._TC0.30.txt", "a b\r\nc  d e\r\n");  // 5 words
  test::write_file("runs/b/C1/resCluster1v1._TC0.30.txt", "e f\r\n");
  request.references = "refs";
  request.last = 1;
  struct Case {
    const char* what;
    LengthRule rule;
    int32_t max_words;
    std::vector<int64_t> words;
    double recall_a, recall_b;  // ROUGE-1
  };
  const Case cases[] = {
      {"no cut", LengthRule::kNone, 0, {5, 2}, 3.0 / 4, 2.0 / 4},
      // "a b" whole, then "c" of "c  d e": two spaces are one boundary.
      {"the first 3 words", LengthRule::kMaxWords, 3, {3, 2}, 2.0 / 4, 2.0 / 4},
      {"the first word", LengthRule::kMaxWords, 1, {1, 1}, 0, 1.0 / 4},
      {"a cut at a line's end keeps it whole", LengthRule::kMaxWords, 2, {2, 2}, 1.0 / 4, 2.0 / 4},
      // The first run is the length: 5, which the second is below.
      {"equal length", LengthRule::kEqualLength, 0, {5, 2}, 3.0 / 4, 2.0 / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.length = c.rule;
    settings.max_words = c.max_words;
    Evaluation e = run();
    ASSERT_EQ(e.clusters.size(), 1u);
    EXPECT_EQ(e.clusters[0].words, c.words);
    EXPECT_DOUBLE_EQ(e.clusters[0].systems[0][0].recall, c.recall_a);
    EXPECT_DOUBLE_EQ(e.clusters[0].systems[1][0].recall, c.recall_b);
  }
  // Equal length the other way round: the 5 words cut to the first run's 2.
  request.systems = systems_of({"runs/b", "runs/a"});
  settings.length = LengthRule::kEqualLength;
  Evaluation e = run();
  ASSERT_EQ(e.clusters.size(), 1u);
  EXPECT_EQ(e.clusters[0].words, (std::vector<int64_t>{2, 2}));
  EXPECT_DOUBLE_EQ(e.clusters[0].systems[1][0].recall, 1.0 / 4);
}

// Against "b c e f": run a, "a b" and "c  d e" (5 words), and run b, "e f"
// (2), each with a final ranking that begins with its own sentences.
TEST_F(EvaluateRuns, FillsAShortSummaryFromItsRunsRankingThenCuts) {
  test::write_file("refs/C1/r.txt", "b c e f\r\n");
  test::write_file("runs/a/C1/resCluster1v1._TC0.30.txt", "a b\r\nc  d e\r\n");
  test::write_file("runs/a/C1/Ranque_Final.txt",
                   "D1_S1 a b\r\n\r\nD1_S2 c  d e\r\n\r\nD3_S1 f z\r\n\r\n");
  test::write_file("runs/b/C1/resCluster1v1._TC0.30.txt", "e f\r\n");
  // "e f" is the summary's own and is skipped where the ranking has it.
  test::write_file("runs/b/C1/Ranque_Final.txt",
                   "D2_S4 c g h\r\n\r\nD1_S1 e f\r\n\r\nD2_S1 b x\r\n\r\n");
  request.references = "refs";
  request.last = 1;
  settings.fill = true;
  struct Case {
    const char* what;
    LengthRule rule;
    int32_t max_words;
    std::vector<int64_t> words;
    double recall_a, recall_b;  // ROUGE-1
    std::vector<std::vector<std::string>> filled;
  };
  const Case cases[] = {
      // b: "e f" + "c g h", 5 words, whole: e f c against b c e f.
      {"to the first run's length",
       LengthRule::kEqualLength,
       0,
       {5, 5},
       3.0 / 4,
       3.0 / 4,
       {{}, {"c g h"}}},
      // a: + "f z" cut to "f"; b: + "c g h" + "b x" cut to "b".
      {"to 6 words", LengthRule::kMaxWords, 6, {6, 6}, 4.0 / 4, 4.0 / 4, {{"f"}, {"c g h", "b"}}},
      // a, longer than the length: only cut; b: + "c g h" cut to "c".
      {"to 3 words", LengthRule::kMaxWords, 3, {3, 3}, 2.0 / 4, 3.0 / 4, {{}, {"c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.length = c.rule;
    settings.max_words = c.max_words;
    Evaluation e = run();
    ASSERT_EQ(e.clusters.size(), 1u) << diagnostics.text();
    EXPECT_EQ(e.clusters[0].words, c.words);
    EXPECT_DOUBLE_EQ(e.clusters[0].systems[0][0].recall, c.recall_a);
    EXPECT_DOUBLE_EQ(e.clusters[0].systems[1][0].recall, c.recall_b);
    EXPECT_EQ(e.clusters[0].filled, c.filled);
  }
  EXPECT_EQ(diagnostics.errors(), 0) << diagnostics.text();
}

TEST_F(EvaluateRuns, ARankingThatCannotFillLeavesItsClusterOut) {
  test::write_file("runs/a/C1/Ranque_Final.txt", "D1_S1 a b\r\n\r\n");
  request.last = 1;
  settings.fill = true;
  settings.length = LengthRule::kEqualLength;
  struct Case {
    const char* ranking;  // run b's; nullptr: none
    const char* said;
  };
  const Case cases[] = {
      {nullptr, "runs/b/C1/Ranque_Final.txt': cannot fill the summary from its run's ranking"},
      {"D1_S1 c d\r\n\r\nc d e\r\n", "line 3 is not a ranking entry"},
      {"D1_Sx c d\r\n", "line 1 is not a ranking entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::filesystem::remove("runs/b/C1/Ranque_Final.txt");
    if (c.ranking != nullptr) test::write_file("runs/b/C1/Ranque_Final.txt", c.ranking);
    diagnostics = Diagnostics();
    Evaluation e = run();
    EXPECT_TRUE(e.clusters.empty());
    EXPECT_EQ(e.left_out, std::vector<int32_t>{1});
    EXPECT_NE(diagnostics.text().find(c.said), std::string::npos) << diagnostics.text();
  }
}

TEST_F(EvaluateRuns, AReferenceWithoutWordsIsAnErrorForItsCluster) {
  test::write_file(std::string(kSumarios) + "C.txt", " \r\n\t--\r\n");
  Evaluation e = run();
  EXPECT_EQ(e.left_out, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(e.wordless, (std::vector<int32_t>{1}));
  EXPECT_NE(diagnostics.text().find("error: '" + std::string(kSumarios) +
                                    "C.txt': the reference summary has no words\n"
                                    "note: cluster 1 is left out"),
            std::string::npos)
      << diagnostics.text();
  // One of only stop words scores nothing either.
  test::write_file(std::string(kSumarios) + "C.txt", "de a\r\n");
  settings.tokens.stopwords = {"de", "a"};
  ASSERT_TRUE(Tokenizer::create(settings.tokens, tokenizer).ok());
  Diagnostics again;
  e = evaluate(request, settings, tokenizer, again);
  EXPECT_EQ(e.wordless, (std::vector<int32_t>{1}));
  EXPECT_NE(again.text().find("C.txt': the reference summary has only stop words"),
            std::string::npos)
      << again.text();
}

TEST_F(EvaluateRuns, AReferenceThatIsNotTextIsWarnedOfOnce) {
  test::write_file(std::string(kSumarios) + "B.txt", std::string("a x\0\x01\r\n", 7));
  Evaluation e = run();
  EXPECT_EQ(e.clusters.size(), 1u);
  EXPECT_EQ(diagnostics.warnings(), 1) << diagnostics.text();
  EXPECT_NE(diagnostics.text().find("warning: '" + std::string(kSumarios) +
                                    "B.txt': the reference summary is not text: it holds a NUL "
                                    "byte, at offset 3"),
            std::string::npos)
      << diagnostics.text();
  // One saved as UTF-8 is told of once, as every text read is.
  test::write_file(std::string(kSumarios) + "B.txt", "a x S\xC3\xA3o\r\n");
  Diagnostics again;
  e = evaluate(request, settings, tokenizer, again);
  EXPECT_EQ(again.warnings(), 1) << again.text();
  EXPECT_NE(again.text().find("UTF-8"), std::string::npos) << again.text();
}

TEST(Summarize, ComparesEachLaterSystemWithTheFirstClusterByCluster) {
  Evaluation e;
  for (const char* name : {"base", "better", "worse", "same"}) {
    System s;
    s.name = name;
    e.systems.push_back(s);
  }
  e.settings.resamples = 200;
  for (double f : {0.2, 0.6, 0.4, 0.8}) {
    ClusterScores c;
    for (double shift : {0.0, 0.1, -0.3, 0.0}) {
      Scores s;
      for (Score& m : s) m.f = f + shift;
      c.systems.push_back(s);
      c.words.push_back(static_cast<int64_t>(f * 100));
    }
    e.clusters.push_back(c);
  }
  Statistics st = summarize(e);
  ASSERT_EQ(st.means.size(), 4u);
  ASSERT_EQ(st.differences.size(), 3u);
  EXPECT_NEAR(st.means[1][static_cast<size_t>(Measure::kRougeLsum)].f.mean, 0.6, 1e-12);
  EXPECT_DOUBLE_EQ(st.mean_words[0], 50.0);
  for (Measure measure : kDefaultMeasures) {
    const size_t m = static_cast<size_t>(measure);
    EXPECT_NEAR(st.differences[0][m].mean, 0.1, 1e-12);
    EXPECT_NEAR(st.differences[0][m].low, 0.1, 1e-12);
    EXPECT_NEAR(st.differences[0][m].high, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(st.differences[0][m].share_above_zero, 1.0);
    EXPECT_NEAR(st.differences[1][m].mean, -0.3, 1e-12);
    EXPECT_DOUBLE_EQ(st.differences[1][m].share_above_zero, 0.0);
    EXPECT_DOUBLE_EQ(st.differences[1][m].share_below_zero, 1.0);
    // Two identical systems: every resample at 0, not "never above".
    EXPECT_DOUBLE_EQ(st.differences[2][m].share_equal_zero, 1.0);
    EXPECT_DOUBLE_EQ(st.differences[2][m].share_above_zero, 0.0);
  }
  // ROUGE-SU4 was not asked for: nothing of it is resampled.
  EXPECT_EQ(st.means[1][static_cast<size_t>(Measure::kRougeSU4)].f.mean, 0.0);
}

// Three documents, numbered 2, 10 and 1 in their names, which order them.
// Sentences of 2 words each but the marked ones; the reference is
// "x1 y1 x2 y2 q".
class Baselines : public EvaluateRuns {
 protected:
  void SetUp() override {
    EvaluateRuns::SetUp();
    test::write_file(std::string(kTexts) + "D10_C1.txt", "ten one\r\nten two\r\n");
    test::write_file(std::string(kTexts) + "D2_C1.txt", "x2 y2\r\n\r\ntwo two q\r\n");
    test::write_file(std::string(kTexts) + "D1_C1.txt", "x1 y1\r\none two\r\n");
    test::write_file(std::string(kTexts) + "notes.txt", "x1 y1 x2 y2 q\r\n");  // no number
    test::write_file("refs/C1/r.txt", "x1 y1 x2 y2 q\r\n");
    request.references = "refs";
    request.last = 1;
  }

  // The words of each system and its ROUGE-1 recall, against run a ("a b").
  std::pair<std::vector<int64_t>, std::vector<double>> scores(std::vector<Baseline> baselines) {
    request.systems = systems_of({"runs/a"}, baselines);
    Evaluation e = evaluate(request, settings, tokenizer, diagnostics);
    EXPECT_EQ(e.clusters.size(), 1u) << diagnostics.text();
    std::vector<double> recalls;
    if (e.clusters.empty()) return {};
    for (const Scores& s : e.clusters[0].systems) recalls.push_back(s[0].recall);
    return {e.clusters[0].words, recalls};
  }
};

TEST_F(Baselines, LeadTakesTheFirstSentenceOfEachDocumentThenTheSecond) {
  // At run a's 2 words: "x1 y1" from D1.
  auto [words, recalls] = scores({Baseline::kLead});
  EXPECT_EQ(words, (std::vector<int64_t>{2, 2}));
  EXPECT_DOUBLE_EQ(recalls[1], 2.0 / 5);
  // At 7 words: "x1 y1", "x2 y2", "ten one", then "one two" cut to "one".
  settings.length = LengthRule::kMaxWords;
  settings.max_words = 7;
  std::tie(words, recalls) = scores({Baseline::kLead});
  EXPECT_EQ(words, (std::vector<int64_t>{2, 7}));
  EXPECT_DOUBLE_EQ(recalls[1], 4.0 / 5);
  EXPECT_NE(diagnostics.text().find("notes.txt': no document number"), std::string::npos)
      << diagnostics.text();
}

// The upper bound on ROUGE-1 alone, worked by hand against "x1 y1 x2 y2 q".
TEST_F(Baselines, OracleTakesTheLargestGainOfFPerWordAndStopsWhenNoneGains) {
  test::write_file("runs/a/C1/Ranque_Final.txt", "D1_S1 a b\r\n\r\n");  // to fill run a from
  settings.measures = {Measure::kRouge1};
  settings.length = LengthRule::kMaxWords;
  struct Case {
    const char* what;
    int32_t max_words;
    bool fill;
    int64_t words;
    double recall;
  };
  const Case cases[] = {
      // "x1 y1" and "x2 y2" gain alike (F 4/7); D1 is the earlier.
      {"a tie goes to the earlier document", 2, false, 2, 2.0 / 5},
      // "x1 y1", then "x2 y2" (F 8/9); "two two q" would bring q but lower
      // F to 5/6, and every other sentence lowers it more.
      {"no sentence gains: it stops short", 9, false, 4, 4.0 / 5},
      // Filling, the least loss per word: "two two q" (F 5/6), then "one
      // two", the first of three alike (F 5/7).
      {"filling goes on to the length", 9, true, 9, 1.0},
      // "x1 y1" (2/7 per word), then "x2 y2" cut to "x2" (F 3/4).
      {"the last sentence is weighed as the cut leaves it", 3, false, 3, 3.0 / 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.max_words = c.max_words;
    settings.fill = c.fill;
    auto [words, recalls] = scores({Baseline::kOracle});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1], c.words);
    EXPECT_DOUBLE_EQ(recalls[1], c.recall);
  }
}

// A long sentence with every word of the reference, but spread so that the
// cut keeps half of them, against two short ones that make the reference.
TEST_F(Baselines, OracleWeighsTheGainPerWordSoTheCutDoesNotTruncateIt) {
  std::filesystem::remove_all(kTexts);
  test::write_file(std::string(kTexts) + "D1_C1.txt", "x a y b z c w d\r\n");
  test::write_file(std::string(kTexts) + "D2_C1.txt", "a b\r\n");
  test::write_file(std::string(kTexts) + "D3_C1.txt", "c d\r\n");
  test::write_file("refs/C1/r.txt", "a b c d\r\n");
  settings.length = LengthRule::kMaxWords;
  settings.max_words = 4;
  // The long one alone, cut to "x a y b": F 1/2 for 4 words; "a b": F 2/3
  // for 2; then "c d" makes F 1 on every measure.
  auto [words, recalls] = scores({Baseline::kOracle});
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1], 4);
  EXPECT_DOUBLE_EQ(recalls[1], 1.0);
}

// ROUGE-L of the whole text counts the order: filled to 4 words, "c d"
// (the earlier of a tie) then "a b" gives an LCS of 2 with "a b c d";
// moving "a b" first makes it 4.
TEST_F(Baselines, OracleMovesASentenceWhereTheOrderGains) {
  std::filesystem::remove_all(kTexts);
  test::write_file(std::string(kTexts) + "D1_C1.txt", "c d\r\n");
  test::write_file(std::string(kTexts) + "D2_C1.txt", "a b\r\n");
  test::write_file("refs/C1/r.txt", "a b c d\r\n");
  test::write_file("runs/a/C1/Ranque_Final.txt", "D1_S1 a b\r\n\r\n");
  settings.measures = {Measure::kRougeL};
  settings.length = LengthRule::kMaxWords;
  settings.max_words = 4;
  settings.fill = true;
  request.systems = systems_of({"runs/a"}, {Baseline::kOracle});
  Evaluation e = evaluate(request, settings, tokenizer, diagnostics);
  ASSERT_EQ(e.clusters.size(), 1u) << diagnostics.text();
  const size_t l = static_cast<size_t>(Measure::kRougeL);
  EXPECT_DOUBLE_EQ(e.clusters[0].systems[1][l].f, 1.0);
  ASSERT_EQ(e.clusters[0].taken[1].size(), 2u);
  EXPECT_EQ(e.clusters[0].taken[1][0].text, "a b");
}

TEST_F(Baselines, RandomIsTheMeanOfSeededDrawsTheSameForOneSeed) {
  settings.length = LengthRule::kMaxWords;
  settings.max_words = 4;
  auto [words, recalls] = scores({Baseline::kRandom, Baseline::kLead});
  EXPECT_EQ(words, (std::vector<int64_t>{2, 4, 4}));
  EXPECT_GT(recalls[1], 0.0);
  EXPECT_LT(recalls[1], 4.0 / 5);
  auto [again_words, again] = scores({Baseline::kRandom});
  EXPECT_EQ(again[1], recalls[1]);
  settings.seed = 7;
  auto [other_words, other] = scores({Baseline::kRandom});
  EXPECT_NE(other[1], recalls[1]);
}

TEST_F(Baselines, AClusterWithoutTextsIsLeftOut) {
  std::filesystem::remove_all(kTexts);
  request.systems = systems_of({"runs/a"}, {Baseline::kLead});
  Evaluation e = evaluate(request, settings, tokenizer, diagnostics);
  EXPECT_EQ(e.left_out, (std::vector<int32_t>{1}));
  EXPECT_NE(diagnostics.text().find("cannot read the texts for the baselines"), std::string::npos)
      << diagnostics.text();
}

RunRecord record(const std::string& label, float rate) {
  RunRecord r;
  r.version = "1.1.0";
  r.label = label;
  r.rate = rate;
  r.operator_file_sha256 = std::string(64, '0');
  return r;
}

TEST(MakeSystems, TakesTheNameAndTheRateFromEachRunsRecord) {
  test::TempDir dir;
  test::write_file("runs/a/run.json", run_record_json(record("geral", 0.25f)));
  RunRecord b = record("contexto", 0.25f);
  b.operators = {"Contexto"};
  test::write_file("runs/b/run.json", run_record_json(b));
  Diagnostics diagnostics;
  std::vector<System> systems;
  ASSERT_TRUE(make_systems({"runs/a", "runs/old", "runs/b"}, std::nullopt, {Baseline::kOracle},
                           diagnostics, systems)
                  .ok());
  EXPECT_EQ(names_of(systems),
            (std::vector<std::string>{"geral", "runs/old", "contexto", "oracle"}));
  EXPECT_EQ(systems[0].rate, 0.25f);
  EXPECT_EQ(systems[1].rate, 0.3f);  // no record: the default
  EXPECT_EQ(systems[3].rate, 0.25f);
  EXPECT_EQ(diagnostics.text(), "");  // the preferences alone differ

  // The same rate given is fine; another one is refused.
  EXPECT_TRUE(make_systems({"runs/a"}, 0.25f, {}, diagnostics, systems).ok());
  Status s = make_systems({"runs/a"}, 0.3f, {}, diagnostics, systems);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.message(),
            "--rate 0.3: 'runs/a/run.json' records the rate 0.25, which the run's summaries were "
            "made with and are named by");
  test::write_file("runs/bad/run.json", "{\"label\": 1}");
  EXPECT_FALSE(make_systems({"runs/bad"}, std::nullopt, {}, diagnostics, systems).ok());
}

TEST(MakeSystems, WarnsOfRunsMadeOtherwiseAndOfLabelsThatCollide) {
  test::TempDir dir;
  test::write_file("runs/a/run.json", run_record_json(record("x", 0.3f)));
  RunRecord b = record("x", 0.3f);
  b.fill_budget = true;
  test::write_file("runs/b/run.json", run_record_json(b));
  test::write_file("runs/c/run.json", run_record_json(record("lead", 0.3f)));
  Diagnostics diagnostics;
  std::vector<System> systems;
  ASSERT_TRUE(make_systems({"runs/a", "runs/b", "runs/c"}, std::nullopt, {Baseline::kLead},
                           diagnostics, systems)
                  .ok());
  EXPECT_EQ(names_of(systems), (std::vector<std::string>{"runs/a", "runs/b", "runs/c", "lead"}));
  EXPECT_EQ(diagnostics.text(),
            "warning: \"lead\" would name more than one system: the runs 'runs/c' are named by "
            "their folders\n"
            "warning: \"x\" would name more than one system: the runs 'runs/a', 'runs/b' are "
            "named by their folders\n"
            "warning: 'runs/b' was made otherwise than 'runs/a' in more than its preferences "
            "(fill-budget on against off): their comparison is not of the preferences alone\n");
}

}  // namespace

namespace {

tessela::Estimate shares(double above, double equal, double below) {
  tessela::Estimate e;
  e.share_above_zero = above;
  e.share_equal_zero = equal;
  e.share_below_zero = below;
  return e;
}

// Three comparisons of p-values 0.6, 0 and 0.03 (the order given), k = 3.
TEST(Correction, HolmStepsDownBonferroniDividesByTheComparisons) {
  using tessela::Correction;
  const std::vector<tessela::Estimate> family = {shares(0.2, 0.1, 0.7), shares(1, 0, 0),
                                                 shares(0.985, 0, 0.015)};
  EXPECT_DOUBLE_EQ(tessela::bootstrap_p_value(family[0]), 0.6);
  EXPECT_DOUBLE_EQ(tessela::bootstrap_p_value(family[1]), 0.0);
  EXPECT_DOUBLE_EQ(tessela::bootstrap_p_value(family[2]), 0.03);
  struct Case {
    Correction correction;
    std::vector<double> confidences;
  };
  const Case cases[] = {
      {Correction::kNone, {0.95, 0.95, 0.95}},
      {Correction::kBonferroni, {1 - 0.05 / 3, 1 - 0.05 / 3, 1 - 0.05 / 3}},
      // p 0 < 0.05/3: rejected; then 0.03 >= 0.05/2 is not, and it and every
      // later one stay at 1 - 0.05/2.
      {Correction::kHolm, {1 - 0.05 / 2, 1 - 0.05 / 3, 1 - 0.05 / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tessela::correction_name(c.correction)));
    std::vector<double> got = tessela::corrected_confidences(family, c.correction);
    ASSERT_EQ(got.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(got[k], c.confidences[k]) << k;
  }
}

// Two later systems over five clusters, three measures: a family of six.
TEST(Correction, WidensTheIntervalsOfTheDifferencesAlone) {
  using namespace tessela;
  Evaluation e;
  for (const char* name : {"base", "a", "b"}) {
    System s;
    s.name = name;
    e.systems.push_back(s);
  }
  e.settings.resamples = 500;
  const double shifts[5][2] = {{0.1, -0.2}, {0.05, 0.1}, {-0.02, 0.0}, {0.2, -0.1}, {0.0, 0.3}};
  for (const auto& shift : shifts) {
    ClusterScores c;
    c.systems.resize(3);
    for (Score& m : c.systems[0]) m.f = 0.4;
    for (Score& m : c.systems[1]) m.f = 0.4 + shift[0];
    for (Score& m : c.systems[2]) m.f = 0.4 + shift[1];
    c.words = {10, 10, 10};
    e.clusters.push_back(c);
  }
  const Statistics plain = summarize(e);
  e.settings.correction = Correction::kBonferroni;
  const Statistics wide = summarize(e);
  const size_t m = static_cast<size_t>(Measure::kRouge1);
  for (size_t d = 0; d < 2; ++d) {
    EXPECT_DOUBLE_EQ(wide.differences[d][m].mean, plain.differences[d][m].mean);
    EXPECT_LE(wide.differences[d][m].low, plain.differences[d][m].low);
    EXPECT_GE(wide.differences[d][m].high, plain.differences[d][m].high);
    EXPECT_DOUBLE_EQ(wide.differences[d][m].confidence, 1 - 0.05 / 6);
    EXPECT_DOUBLE_EQ(plain.differences[d][m].confidence, 0.95);
  }
  EXPECT_DOUBLE_EQ(wide.means[1][m].f.low, plain.means[1][m].f.low);
  EXPECT_DOUBLE_EQ(wide.means[1][m].f.confidence, 0.95);
}

}  // namespace
