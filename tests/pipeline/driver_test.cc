// The cluster driver on the fixture corpus: the files of a general summary
// against files kept in tests/fixtures/expected/general-C1, the same for
// any number of jobs, and the relation counts of a range.
//
// How the expected files follow from the fixture (see the comment in
// Cluster1.xml for the relations):
// - scores are relation counts: D1 S1 has 3 (two Overlaps and an Identity);
//   D1 S2, D1 S4, D2 S1, D2 S2, D2 S3, D2 S5, D2 S4 (the self-relation counts
//   at both ends) and D3 S1 have 2; D1 S5, D1 S6, D3 S3, D3 S4, D3 S2 have 1.
//   The empty-element R adds nothing;
// - equal scores keep document order, then the order in which the file
//   first names the sentence (D2 S5 before D2 S4, D3 S4 before D3 S2);
// - no operator runs, so the final ranking is the initial one;
// - the longest document in the graph is D1 with 13 + 8 + 9 + 6 + 11 = 47
//   words, so the budget is 14 and the window ends when the total passes 24:
//   13, 21, 30 takes D1 S1, D1 S2 and D1 S4, none related to another, so
//   their tags carry no notes.
#include "pipeline/driver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using namespace tessela;

const char* const kSummaryFiles[] = {"Ranque_Inicial.txt", "Ranque_Final.txt",
                                     "resCluster1_TC 0.30.txt", "resCluster1v1._TC0.30.txt"};

// The fixture corpus with an operator file of no operator at all.
class FixtureRun : public testing::Test {
 protected:
  void SetUp() override {
    test::copy_tree(test::fixture("work"), dir_.path());
    test::write_file("operatorsv.xml", "<Operators/>\n");
  }
  bool run(int32_t first, int32_t last, const PipelineOptions& options) {
    out_.str("");
    RunContext context{out_, diagnostics_, options};
    return GraphLoader(first, last, 0.3f, {}, 0, 5, context);
  }
  std::ostringstream out_;
  Diagnostics diagnostics_;

 private:
  test::TempDir dir_;  // entered: the driver works in the working folder
};

TEST_F(FixtureRun, GeneralSummaryOfCluster1WritesTheExpectedFourFiles) {
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    PipelineOptions options;
    options.jobs = jobs;
    options.output = "runs/" + std::to_string(jobs);
    ASSERT_TRUE(run(1, 1, options)) << diagnostics_.text();
    EXPECT_EQ(out_.str(), "corpus/Lumenar 3.0/C1/CST/Cluster1.xml\n");
    for (const char* name : kSummaryFiles) {
      SCOPED_TRACE(name);
      const std::string expected =
          test::read_file(test::fixture(std::string("expected/general-C1/") + name));
      ASSERT_NE(expected, "<missing>");
      EXPECT_EQ(test::read_file(options.output + "/C1/" + name), expected);
    }
  }
}

TEST_F(FixtureRun, ARangeCountsTheRelationsOfEveryClusterAndAnEmptyOneNone) {
  ASSERT_TRUE(run(1, 2, PipelineOptions()));
  const std::string both = test::read_file("xrel.txt");
  EXPECT_EQ(both.substr(0, both.find("\r\n")), "Elaboration 2");
  // A range with no cluster still writes the fourteen counts, all 0.
  ASSERT_TRUE(run(2, 1, PipelineOptions()));
  EXPECT_EQ(out_.str(), "");
  const std::string none = test::read_file("xrel.txt");
  size_t lines = 0, zeros = 0;
  for (size_t at = 0; (at = none.find("\r\n", at)) != std::string::npos; at += 2) {
    ++lines;
    zeros += none.compare(at - 2, 2, " 0") == 0;
  }
  EXPECT_EQ(lines, 14u);
  EXPECT_EQ(zeros, 14u);
}

}  // namespace
