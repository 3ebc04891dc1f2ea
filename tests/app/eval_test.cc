// tessela-eval as a process, over runs that tessela-batch makes of the demo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation/rouge.h"
#include "evaluation/tokens.h"
#include "test_util.h"

namespace {

using namespace tessela;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> fields_of(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  return fields;
}

std::string six_decimals(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return buffer;
}

// The csv rows of ROUGE as tessela-eval prints them, computed here from the
// files of one cluster.
std::vector<std::string> direct_rows(const std::string& work, const std::string& run, int n) {
  Tokenizer tokenizer;
  Vocabulary vocabulary;
  std::string cluster = "/C" + std::to_string(n) + "/";
  TokenText summary = tokenizer.tokens(
      test::read_file(work + "/" + run + cluster + "resCluster" + std::to_string(n) +
                      "v1._TC0.30.txt"),
      vocabulary);
  std::vector<std::string> names;
  std::string folder = work + "/corpus/Lumenar 3.0" + cluster + "Sumarios/";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().string());
  }
  std::vector<TokenText> references;
  for (const std::string& name : names) {
    references.push_back(tokenizer.tokens(test::read_file(name), vocabulary));
  }
  EXPECT_EQ(references.size(), 2u);
  Scores scores = rouge_all(summary, references);
  std::vector<std::string> rows;
  for (size_t m = 0; m < kMeasures.size(); ++m) {
    rows.push_back(run + "," + std::to_string(n) + "," + std::string(measure_key(kMeasures[m])) +
                   "," + six_decimals(scores[m].recall) + "," + six_decimals(scores[m].precision) +
                   "," + six_decimals(scores[m].f));
  }
  return rows;
}

// A copy of the demo with two runs of tessela-batch in it, made once.
class EvalDemo : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new test::TempDir(false);
    test::copy_tree(std::string(TESSELA_SOURCE_DIR) + "/demo", work_->path());
    const std::vector<std::vector<std::string>> runs = {
        {"--first", "1", "--last", "4", "--output", "runs/general"},
        {"--first", "1", "--last", "4", "--operator", "Contexto", "--output", "runs/contexto"}};
    for (const auto& args : runs) {
      test::RunResult r = test::run_program("tessela-batch", args, "", work_->path());
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }

  // A copy of the prepared folder, to spoil.
  std::unique_ptr<test::TempDir> spare_copy() {
    auto copy = std::make_unique<test::TempDir>(false);
    test::copy_tree(work_->path(), copy->path());
    return copy;
  }

  static const std::vector<std::string> kTwoRuns;
  static test::TempDir* work_;
};

const std::vector<std::string> EvalDemo::kTwoRuns = {
    "--first", "1", "--last", "4", "--run", "runs/general", "--run", "runs/contexto",
    "--format", "csv"};
test::TempDir* EvalDemo::work_ = nullptr;

TEST_F(EvalDemo, CsvHasARowPerSystemClusterAndMeasureThenTheMeans) {
  test::RunResult r = test::run_program("tessela-eval", kTwoRuns, "", work_->path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), 1u + 2 * 4 * 3 + 2 * 3) << r.out;
  EXPECT_EQ(rows[0], "system,cluster,measure,recall,precision,f");
  EXPECT_EQ(rows[1].rfind("runs/general,1,rouge1,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[13].rfind("runs/contexto,1,rouge1,", 0), 0u) << rows[13];
  EXPECT_EQ(rows[25].rfind("runs/general,mean,rouge1,", 0), 0u) << rows[25];
  EXPECT_EQ(rows[30].rfind("runs/contexto,mean,rougeL,", 0), 0u) << rows[30];

  std::vector<std::string> expected = direct_rows(work_->path(), "runs/general", 1);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.begin() + 4), expected);
  expected = direct_rows(work_->path(), "runs/contexto", 3);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 19, rows.begin() + 22), expected);

  // The mean row of ROUGE-1 F is the mean of the four cluster rows.
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += std::stod(fields_of(rows[1 + 3 * k])[5]);
  EXPECT_NEAR(std::stod(fields_of(rows[25])[5]), sum / 4, 1e-6);
}

TEST_F(EvalDemo, AClusterWithoutReferencesIsNamedAndLeftOutOfTheMeans) {
  auto copy = spare_copy();
  std::filesystem::remove_all(copy->path() + "/corpus/Lumenar 3.0/C3/Sumarios");
  test::RunResult r = test::run_program("tessela-eval", kTwoRuns, "", copy->path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tessela-eval: error: 'corpus/Lumenar 3.0/C3/Sumarios/': "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("cluster 3 is left out"), std::string::npos) << r.err;
  std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), 1u + 2 * 3 * 3 + 2 * 3) << r.out;
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> f = fields_of(rows[1 + 3 * k]);
    EXPECT_NE(f[1], "3");
    sum += std::stod(f[5]);
  }
  EXPECT_EQ(rows[19].rfind("runs/general,mean,rouge1,", 0), 0u) << rows[19];
  EXPECT_NEAR(std::stod(fields_of(rows[19])[5]), sum / 3, 1e-6);
}

TEST_F(EvalDemo, JsonCarriesTheIntervalsAndTheComparison) {
  std::vector<std::string> args = kTwoRuns;
  args.back() = "json";
  test::RunResult r = test::run_program("tessela-eval", args, "", work_->path());
  ASSERT_EQ(r.status, 0) << r.err;
  test::TempDir scratch(false);
  test::write_file(scratch.path() + "/out.json", r.out);
  std::string check = "python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); "
                      "m = d[\"systems\"][0][\"mean\"][\"rouge1\"][\"f\"]; "
                      "c = d[\"comparisons\"][0][\"f\"][\"rouge1\"]; "
                      "sys.exit(0 if len(d[\"systems\"]) == 2 and m[\"low\"] <= m[\"mean\"] <= "
                      "m[\"high\"] and c[\"low\"] <= c[\"mean_difference\"] <= c[\"high\"] "
                      "and 0 <= c[\"share_above_zero\"] <= 1 else 1)' " +
                      scratch.path() + "/out.json";
  EXPECT_EQ(std::system(check.c_str()), 0) << r.out;
}

TEST_F(EvalDemo, RefusesABadCommandLineWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--frist", "1"}, "did you mean"},
      {{"--last", "4"}, "option --first is required"},
      {{"--first", "4", "--last", "1"}, "is greater than --last"},
      {{"--first", "1", "--format", "xml"}, "\"xml\" is none of table, csv, json"},
      {{"--first", "1", "--bootstrap", "0"}, "--bootstrap: \"0\""},
      {{"--first", "1", "--rate", "1.5"}, "must be greater than 0 and at most 1"},
      {{"--first", "1", "--stopwords", "none.txt"}, "'none.txt': cannot read the stop words"},
      {{"-C", "nowhere", "--first", "1"}, "cannot enter folder 'nowhere'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::RunResult r = test::run_program("tessela-eval", c.args, "", work_->path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(EvalDemo, HelpShowsExamples) {
  test::RunResult r = test::run_program("tessela-eval", {"--help"}, "", work_->path());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nExamples:\n"), std::string::npos) << r.out;
}

}  // namespace
