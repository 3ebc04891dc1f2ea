#include "evaluation/evaluate.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

using namespace tessela;

const char kSumarios[] = "corpus/Lumenar 3.0/C1/Sumarios/";

// Two runs over clusters 1 and 2; run b lacks cluster 2's summary.
class EvaluateRuns : public testing::Test {
 protected:
  void SetUp() override {
    test::write_file(std::string(kSumarios) + "A.txt", "a b c d\r\n");
    test::write_file(std::string(kSumarios) + "B.txt", "a x\r\n");
    test::write_file(std::string(kSumarios) + "old/C.txt", "x y z\r\n");  // not a reference
    test::write_file(std::string(kSumarios) + ".A.txt.swp", "a b\r\n");  // nor is this
    test::write_file("corpus/Lumenar 3.0/C2/Sumarios/A.txt", "e f\r\n");
    test::write_file("runs/a/C1/resCluster1v1._TC0.30.txt", "a b\r\n");
    test::write_file("runs/a/C2/resCluster2v1._TC0.30.txt", "e f\r\n");
    test::write_file("runs/b/C1/resCluster1v1._TC0.30.txt", "c d\r\n");
    request.root = "corpus/";
    request.first = 1;
    request.last = 2;
    request.runs = {"runs/a", "runs/b/"};
  }

  test::TempDir dir;
  EvaluationRequest request;
  Tokenizer tokenizer;
  Diagnostics diagnostics;
};

TEST_F(EvaluateRuns, LeavesOutAClusterThatOneSystemLacks) {
  Evaluation e = evaluate(request, tokenizer, diagnostics);
  EXPECT_EQ(e.systems, (std::vector<std::string>{"runs/a", "runs/b/"}));
  ASSERT_EQ(e.clusters.size(), 1u);
  EXPECT_EQ(e.left_out, std::vector<int32_t>{2});
  EXPECT_EQ(diagnostics.errors(), 1);
  EXPECT_NE(diagnostics.text().find("'runs/b/C2/resCluster2v1._TC0.30.txt'"), std::string::npos)
      << diagnostics.text();
  EXPECT_NE(diagnostics.text().find("note: cluster 2 is left out"), std::string::npos)
      << diagnostics.text();

  const ClusterScores& c = e.clusters[0];
  EXPECT_EQ(c.references, 2u);
  // "a b" against "a b c d" and "a x": 3 hits of 6 reference words, of 2 x 2.
  EXPECT_DOUBLE_EQ(c.systems[0][0].recall, 3.0 / 6);
  EXPECT_DOUBLE_EQ(c.systems[0][0].precision, 3.0 / 4);
  EXPECT_DOUBLE_EQ(c.systems[1][0].recall, 2.0 / 6);
}

TEST_F(EvaluateRuns, ReadsTheReferencesOfAnotherFolder) {
  test::write_file("refs/C1/only.txt", "c d\r\n");
  request.references = "refs/";
  Evaluation e = evaluate(request, tokenizer, diagnostics);
  ASSERT_EQ(e.clusters.size(), 1u);
  EXPECT_EQ(e.clusters[0].references, 1u);
  EXPECT_DOUBLE_EQ(e.clusters[0].systems[1][0].recall, 1.0);
  EXPECT_NE(diagnostics.text().find("'refs/C2/': cannot read the reference folder"),
            std::string::npos)
      << diagnostics.text();
}

TEST(Summarize, ComparesEachLaterSystemWithTheFirstClusterByCluster) {
  Evaluation e;
  e.systems = {"base", "better", "worse"};
  for (double f : {0.2, 0.6, 0.4, 0.8}) {
    ClusterScores c;
    for (double shift : {0.0, 0.1, -0.3}) {
      Scores s;
      for (Score& m : s) m.f = f + shift;
      c.systems.push_back(s);
    }
    e.clusters.push_back(c);
  }
  Statistics st = summarize(e, 200);
  ASSERT_EQ(st.means.size(), 3u);
  ASSERT_EQ(st.differences.size(), 2u);
  EXPECT_NEAR(st.means[1][2].f.mean, 0.6, 1e-12);
  for (size_t m = 0; m < kMeasures.size(); ++m) {
    EXPECT_NEAR(st.differences[0][m].mean, 0.1, 1e-12);
    EXPECT_NEAR(st.differences[0][m].low, 0.1, 1e-12);
    EXPECT_NEAR(st.differences[0][m].high, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(st.differences[0][m].share_above_zero, 1.0);
    EXPECT_NEAR(st.differences[1][m].mean, -0.3, 1e-12);
    EXPECT_DOUBLE_EQ(st.differences[1][m].share_above_zero, 0.0);
  }
}

}  // namespace
