// tessela-eval as a process, over runs that tessela-batch makes of the demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/version.h"
#include "evaluation/formats.h"
#include "evaluation/rouge.h"
#include "evaluation/tokens.h"
#include "test_util.h"

namespace {

using namespace tessela;

// Splits at LF. The newline that ends a text adds no empty last line, so "a\nb\n" gives two lines,
// while an empty line in the middle is kept. The row counts and fixed indices in the tests below
// rest on both. A CR before the LF would stay in the line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A plain split at commas that knows nothing of csv quoting, so it fits only rows whose names hold
// neither comma nor quote. Empty fields in the middle are kept, which keeps the column numbers
// right, but an empty last field is dropped: "a,,b," gives "a", "" and "b". The tests with awkward
// names go through Python's csv reader instead.
std::vector<std::string> fields_of(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  return fields;
}

// Six decimals are what the csv prints, so the rows built here can be compared with it as text:
// 0.5 becomes "0.500000".
std::string six_decimals(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return buffer;
}

// The csv rows of ROUGE as tessela-eval prints them, computed here from the
// files of one cluster.
std::vector<std::string> direct_rows(const std::string& work, const std::string& run,
                                     const std::string& system, int n) {
  // The summary and its references go through the same tokenizer and the same vocabulary, since
  // scoring matches the tokens of one against those of the other.
  Tokenizer tokenizer;
  Vocabulary vocabulary;
  std::string cluster = "/C" + std::to_string(n) + "/";
  TokenText summary = tokenizer.tokens(test::read_file(work + "/" + run + cluster + "resCluster" +
                                                       std::to_string(n) + "v1._TC0.30.txt"),
                                       vocabulary);
  std::vector<std::string> names;
  std::string folder = work + "/corpus/Lumenar 3.0" + cluster + "Sumarios/";
  // directory_iterator gives the files in no fixed order and the names are not sorted, so the rows
  // agree with the program's only while the scores do not depend on the order of the references.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().string());
  }
  std::vector<TokenText> references;
  for (const std::string& name : names) {
    references.push_back(tokenizer.tokens(test::read_file(name), vocabulary));
  }
  // The demo has two reference summaries per cluster. Without this check a wrong folder or a stray
  // file would only show up as scores that differ, with no hint of the cause.
  EXPECT_EQ(references.size(), 2u);
  Scores scores = rouge_all(summary, references);
  std::vector<std::string> rows;
  // The rows come in the order of kDefaultMeasures, which the caller expects to be the order of
  // the csv: ROUGE-1, ROUGE-2, ROUGE-Lsum. The measure's enum value is its index in the scores.
  for (Measure measure : kDefaultMeasures) {
    const Score& s = scores[static_cast<size_t>(measure)];
    rows.push_back(system + "," + std::to_string(n) + "," + std::string(measure_key(measure)) +
                   "," + six_decimals(s.recall) + "," + six_decimals(s.precision) + "," +
                   six_decimals(s.f));
  }
  return rows;
}

// A copy of the demo with two runs of tessela-batch in it, made once.
class EvalDemo : public testing::Test {
 protected:
  // Runs once, before the first test of the fixture, because making the two runs is the slow part.
  // All tests then share this folder, so a test that changes a file in it would change the ground
  // under the others; such tests work on spare_copy(). The runs lie at relative paths, as the
  // programs are started in the folder.
  static void SetUpTestSuite() {
    work_ = new test::TempDir(false);
    test::copy_demo(work_->path());
    // The first run uses no operator and the second only "Contexto". Their folder names are not
    // what the scores are listed under: tessela-eval takes the labels in the runs' records,
    // "general" and "contexto".
    const std::vector<std::vector<std::string>> runs = {
        {"--first", "1", "--last", "4", "--output", "runs/general"},
        {"--first", "1", "--last", "4", "--operator", "Contexto", "--output", "runs/contexto"}};
    for (const auto& args : runs) {
      test::RunResult r = test::run_program("tessela-batch", args, "", work_->path());
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  // The folder is held by a raw static pointer, so it has to be deleted here for TempDir's
  // destructor to run after the last test.
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }

  // A copy of the prepared folder, to spoil.
  std::unique_ptr<test::TempDir> spare_copy() {
    // Copies the finished runs along with the corpus, so a test can delete or rewrite files
    // without making the runs again. The caller owns the copy and must keep the pointer alive as
    // long as it uses the path.
    auto copy = std::make_unique<test::TempDir>(false);
    test::copy_tree(work_->path(), copy->path());
    return copy;
  }

  // The value of --format must stay the last element: several tests switch the format by assigning
  // to args.back().
  static const std::vector<std::string> kTwoRuns;
  // The demo's two runs beside the three baselines.
  static const std::vector<std::string> kBothRunsAndBaselines;
  static test::TempDir* work_;
};

// The order matters: the first system, runs/general, is the one the four later ones are compared
// with. No --format is given, so the output is the table until a test appends another format.
const std::vector<std::string> EvalDemo::kBothRunsAndBaselines = {
    "--first",       "1",          "--last", "4",          "--run",  "runs/general", "--run",
    "runs/contexto", "--baseline", "lead",   "--baseline", "random", "--baseline",   "oracle"};
const std::vector<std::string> EvalDemo::kTwoRuns = {
    "--first",      "1",     "--last",        "4",        "--run",
    "runs/general", "--run", "runs/contexto", "--format", "csv"};
test::TempDir* EvalDemo::work_ = nullptr;

TEST_F(EvalDemo, CsvHasARowPerSystemClusterAndMeasureThenTheMeansThenTheDifferences) {
  test::RunResult r = test::run_program("tessela-eval", kTwoRuns, "", work_->path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> rows = lines_of(r.out);
  // One header, 2 systems x 4 clusters x 3 measures, 2 x 3 means and 3 differences of the second
  // system from the first make 34 rows. The indices below follow from this: general fills rows 1
  // to 12, contexto 13 to 24, the means 25 to 30 and the differences 31 to 33.
  ASSERT_EQ(rows.size(), 1u + 2 * 4 * 3 + 2 * 3 + 3) << r.out;
  EXPECT_EQ(rows[0], kCsvHeader);
  // The runs are named by the labels of their records.
  EXPECT_EQ(rows[1].rfind("general,1,rouge1,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[13].rfind("contexto,1,rouge1,", 0), 0u) << rows[13];
  EXPECT_EQ(rows[25].rfind("general,mean,rouge1,", 0), 0u) << rows[25];
  EXPECT_EQ(rows[30].rfind("contexto,mean,rougeLsum,", 0), 0u) << rows[30];
  // Differences are given for F alone, so the recall and precision fields are empty. That is the
  // ",,," in the prefix; rfind with position 0 tests only whether the row starts with it.
  EXPECT_EQ(rows[31].rfind("contexto,difference,rouge1,,,", 0), 0u) << rows[31];

  // Cuts the rows to system, cluster, measure, recall, precision and F, the columns direct_rows
  // can compute. The later ones, such as the signature, are checked by other tests.
  auto first_six = [&rows](size_t from, size_t n) {
    std::vector<std::string> six;
    for (size_t k = from; k < from + n; ++k) {
      std::vector<std::string> f = fields_of(rows[k]);
      six.push_back(f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5]);
    }
    return six;
  };
  EXPECT_EQ(first_six(1, 3), direct_rows(work_->path(), "runs/general", "general", 1));
  // Row 19 is the first of contexto's cluster 3: its rows start at 13, and two clusters of three
  // measures come before. Taking another run and another cluster than the line above shows that
  // neither is mixed up.
  EXPECT_EQ(first_six(19, 3), direct_rows(work_->path(), "runs/contexto", "contexto", 3));

  // The mean row of ROUGE-1 F is the mean of the four cluster rows.
  double sum = 0;
  // Every third row from row 1 is ROUGE-1 of general: rows 1, 4, 7 and 10. Field 5 is F. Each
  // printed figure is rounded by at most 0.0000005, so the mean of four and the printed mean can
  // lie up to 0.000001 apart, which is the tolerance used.
  for (int k = 0; k < 4; ++k) sum += std::stod(fields_of(rows[1 + 3 * k])[5]);
  EXPECT_NEAR(std::stod(fields_of(rows[25])[5]), sum / 4, 1e-6);
}

// The loss of one cluster's references is reported and gives status 1, but the remaining clusters
// are still scored and printed. Status 2 is kept for runs that are refused outright and print no
// scores.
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
  // With three clusters left there are 1 + 18 + 6 + 3 = 28 rows, so the means start at row 19
  // instead of 25. Cluster 3 is missing for both systems, which keeps the means comparable.
  ASSERT_EQ(rows.size(), 1u + 2 * 3 * 3 + 2 * 3 + 3) << r.out;
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> f = fields_of(rows[1 + 3 * k]);
    EXPECT_NE(f[1], "3");
    sum += std::stod(f[5]);
  }
  EXPECT_EQ(rows[19].rfind("general,mean,rouge1,", 0), 0u) << rows[19];
  // Divided by 3: the cluster left out must not count as a zero in the mean.
  EXPECT_NEAR(std::stod(fields_of(rows[19])[5]), sum / 3, 1e-6);
}

TEST_F(EvalDemo, AnEmptyReferenceIsAnErrorForItsClusterAlone) {
  auto copy = spare_copy();
  // The file exists and holds a line, but no word. This is a different case from the missing
  // folder above: it has its own message, and the table names the cluster in a line of its own.
  test::write_file(copy->path() + "/corpus/Lumenar 3.0/C2/Sumarios/C2_resumo_A.txt", "\r\n");
  std::vector<std::string> args = kTwoRuns;
  args.back() = "table";
  test::RunResult r = test::run_program("tessela-eval", args, "", copy->path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tessela-eval: error: 'corpus/Lumenar 3.0/C2/Sumarios/C2_resumo_A.txt': "
                       "the reference summary has no words\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("\nLeft out for a reference without words: cluster 2\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Means over 3 clusters"), std::string::npos) << r.out;
}

TEST_F(EvalDemo, JsonCarriesTheIntervalsAndTheComparison) {
  std::vector<std::string> args = kTwoRuns;
  args.back() = "json";
  test::RunResult r = test::run_program("tessela-eval", args, "", work_->path());
  ASSERT_EQ(r.status, 0) << r.err;
  test::TempDir scratch(false);
  test::write_file(scratch.path() + "/out.json", r.out);
  // Python's json module parses the output, so a syntax error fails the test as well as a wrong
  // value. The script exits with 0 only if there are two systems, each interval checked encloses
  // its mean, and the share lies between 0 and 1. It stands in single quotes for the shell and
  // therefore uses only double quotes inside.
  std::string check =
      "python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); "
      "m = d[\"systems\"][0][\"mean\"][\"rouge1\"][\"f\"]; "
      "c = d[\"comparisons\"][0][\"f\"][\"rouge1\"]; "
      "sys.exit(0 if len(d[\"systems\"]) == 2 and m[\"low\"] <= m[\"mean\"] <= "
      "m[\"high\"] and c[\"low\"] <= c[\"mean_difference\"] <= c[\"high\"] "
      "and 0 <= c[\"share_above_zero\"] <= 1 else 1)' " +
      scratch.path() + "/out.json";
  EXPECT_EQ(std::system(check.c_str()), 0) << r.out;
}

TEST_F(EvalDemo, ReferencesReadFromElsewhereAreNamedInTheTableAndTheJson) {
  auto copy = spare_copy();
  // The references go straight into refs/C<N>/, without the Sumarios level they have in the
  // corpus; this is the layout --references expects.
  for (int n = 1; n <= 4; ++n) {
    const std::string c = "/C" + std::to_string(n);
    std::filesystem::create_directories(copy->path() + "/refs" + c);
    test::copy_tree(copy->path() + "/corpus/Lumenar 3.0" + c + "/Sumarios",
                    copy->path() + "/refs" + c);
  }
  std::vector<std::string> args = kTwoRuns;
  args.back() = "table";
  test::RunResult corpus = test::run_program("tessela-eval", args, "", copy->path());
  args.insert(args.end(), {"--references", "refs"});
  test::RunResult elsewhere = test::run_program("tessela-eval", args, "", copy->path());
  ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
  EXPECT_EQ(corpus.out.find("References from"), std::string::npos) << corpus.out;
  // The same references give the same figures; only the line naming them differs.
  std::string named = corpus.out;
  // Builds the expected table from the one scored with the corpus's own references by adding the
  // line right after the first. Comparing the whole text then proves that no figure or other line
  // has changed.
  named.insert(named.find('\n') + 1, "References from refs/C<N>/\n");
  EXPECT_EQ(elsewhere.out, named);

  // The arguments now end in "--format", "table", "--references", "refs", so the third from the
  // end is the format. The resize below takes the last two off again, and the json must then say
  // null instead of a folder.
  args[args.size() - 3] = "json";
  test::RunResult json = test::run_program("tessela-eval", args, "", copy->path());
  EXPECT_NE(json.out.find("\n  \"references\": \"refs\",\n"), std::string::npos) << json.out;
  args.resize(args.size() - 2);
  json = test::run_program("tessela-eval", args, "", copy->path());
  EXPECT_NE(json.out.find("\n  \"references\": null,\n"), std::string::npos) << json.out;
}

// Each bad command line must give status 2, an empty standard output and a message that holds the
// given fragment, so that a script never takes half a result for a whole one.
TEST_F(EvalDemo, RefusesABadCommandLineWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Most cases are wrong by themselves: an unknown name, a value out of range, or options that
  // exclude or require each other. 18446744073709551616 is 2 to the 64th, one more than an
  // unsigned 64-bit seed can hold. The last case is well formed and fails only against the run's
  // record, so it needs the rate 0.3 that the fixture's runs were made with.
  const Case cases[] = {
      {{"--frist", "1"}, "did you mean"},
      {{"--last", "4"}, "option --first is required"},
      {{"--first", "4", "--last", "1"}, "is greater than --last"},
      {{"--first", "1", "--format", "xml"}, "\"xml\" is none of table, csv, json, jsonl"},
      {{"--first", "1", "--bootstrap", "0"}, "--bootstrap: \"0\""},
      {{"--first", "1", "--rate", "1.5"}, "must be greater than 0 and at most 1"},
      {{"--first", "1", "--stopwords", "none.txt"}, "'none.txt': cannot read the stop words"},
      {{"-C", "nowhere", "--first", "1"}, "cannot enter folder 'nowhere'"},
      {{"--first", "1", "--measures", "rouge1,rougel"},
       "--measures: \"rougel\" is none of rouge1, rouge2, rougeL, rougeLsum, rougeSU4; did you "
       "mean "
       "\"rougeL\"?"},
      {{"--first", "1", "--measures", ""}, "--measures: \"\" is none of"},
      {{"--first", "1", "--references-combine", "best"}, "\"best\" is none of pooled, mean, max"},
      {{"--first", "1", "--max-words", "0"}, "--max-words: \"0\" must be a whole number from 1"},
      {{"--first", "1", "--max-words", "9", "--equal-length"},
       "--max-words and --equal-length are two length rules: give one"},
      {{"--first", "1", "--correction", "sidak"},
       "--correction: \"sidak\" is none of none, bonferroni, holm"},
      {{"--first", "1", "--fill"},
       "--fill fills to a length: give --max-words N or --equal-length"},
      {{"--first", "1", "--baseline", "first"}, "\"first\" is none of lead, random, oracle"},
      {{"--first", "1", "--baseline", "lead", "--baseline=lead"}, "--baseline lead is given twice"},
      {{"--first", "1", "--seed", "-1"}, "--seed: \"-1\" must be a whole number from 0 to"},
      {{"--first", "1", "--seed", "18446744073709551616"}, "--seed: \"18446744073709551616\""},
      {{"--first", "1", "--run", "runs/general", "--rate", "0.25"},
       "--rate 0.25: 'runs/general/run.json' records the rate 0.3"},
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

// Every figure of the table is in the csv, to the table's four decimals,
// as Python's own csv reader reads it: the cluster rows, the means with
// their intervals and words, the differences with their intervals and
// shares, and the signature on every row.
TEST_F(EvalDemo, CsvHoldsEveryFigureOfTheTableAsACsvReaderReadsIt) {
  std::vector<std::string> args = kBothRunsAndBaselines;
  // All five measures are asked for, since the check script relies on it: a cluster line of the
  // table then has exactly 19 fields, namely system, cluster, references, words and five times
  // recall, precision and F.
  args.insert(args.end(), {"--measures", "rouge1,rouge2,rougeL,rougeLsum,rougeSU4"});
  test::RunResult table = test::run_program("tessela-eval", args, "", work_->path());
  ASSERT_EQ(table.status, 0) << table.err;
  args.insert(args.end(), {"--format", "csv"});
  test::RunResult csv = test::run_program("tessela-eval", args, "", work_->path());
  ASSERT_EQ(csv.status, 0) << csv.err;
  test::TempDir scratch(false);
  test::write_file(scratch.path() + "/out.csv", csv.out);
  test::write_file(scratch.path() + "/out.txt", table.out);
  // The script reads the table by section, then looks up each csv row in it. Values agree if they
  // differ by at most half a unit of the table's last decimal, 0.00005 for scores; shares are
  // fractions in the csv and percentages in the table. The final count, 100 cluster rows, 25 means
  // and 20 differences, makes sure that missing rows cannot pass unnoticed. Lines are split at
  // blanks, so system names must not contain any.
  test::write_file(scratch.path() + "/check.py", R"(import csv, re, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8', newline='')))
lines = open(sys.argv[2], encoding='utf-8').read().splitlines()
assert lines[-1].startswith('Signature: '), lines[-1]
signature = lines[-1][len('Signature: '):]
titles = {'rouge1': 'ROUGE-1', 'rouge2': 'ROUGE-2', 'rougeL': 'ROUGE-L', 'rougeLsum': 'ROUGE-Lsum', 'rougeSU4': 'ROUGE-SU4'}
order = ['rouge1', 'rouge2', 'rougeL', 'rougeLsum', 'rougeSU4']
clusters, means, differences, section = {}, {}, {}, 'clusters'
for line in lines:
    if line.startswith('Means over'): section = 'means'
    if line.startswith('F of each system'): section = 'differences'
    t = line.split()
    if section == 'clusters' and len(t) == 19 and t[1].isdigit():
        clusters[(t[0], t[1])] = t[2:]
    elif section != 'clusters' and len(t) > 2 and t[1] in titles.values():
        numbers = re.findall(r'[-+]?\d+\.\d+', line[len(t[0]) + len(t[1]) + 1:])
        (means if section == 'means' else differences)[(t[0], t[1])] = numbers
def same(csv_value, table_value, decimals=4):
    return abs(float(csv_value) - float(table_value)) <= 0.5 * 10 ** -decimals + 1e-9
checked = 0
for r in rows:
    assert r['signature'] == signature, r
    m = titles[r['measure']]
    if r['cluster'] == 'mean':
        n = means[(r['system'], m)]
        want = [r[k] for k in ('recall', 'recall_low', 'recall_high', 'precision', 'precision_low',
                               'precision_high', 'f', 'f_low', 'f_high')]
        assert all(same(a, b) for a, b in zip(want, n[:9])), (r, n)
        assert same(r['words'], n[9], 1), (r, n)
    elif r['cluster'] == 'difference':
        n = differences[(r['system'], m)]
        assert r['compared_with'] == 'general', r
        assert all(same(a, b) for a, b in zip((r['f'], r['f_low'], r['f_high']), n[:3])), (r, n)
        shares = [100 * float(r[k]) for k in ('share_above', 'share_equal', 'share_below')]
        assert all(same(a, b, 1) for a, b in zip(shares, n[3:6])), (r, n)
    else:
        t = clusters[(r['system'], r['cluster'])]
        assert (r['references'], r['words']) == (t[0], t[1]), (r, t)
        k = 2 + 3 * order.index(r['measure'])
        got = (r['recall'], r['precision'], r['f'])
        assert all(same(a, b) for a, b in zip(got, t[k:k + 3])), (r, t)
    checked += 1
# 5 systems x 4 clusters x 5 measures, their means, 4 later systems' differences.
sys.exit(0 if checked == 5 * 4 * 5 + 5 * 5 + 4 * 5 else 'checked %d rows' % checked)
)");
  const std::string command = "python3 " + scratch.path() + "/check.py " + scratch.path() +
                              "/out.csv " + scratch.path() + "/out.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << table.out << csv.out;
  // Makes sure that the table itself shows the last system with the last measure, padded to the
  // width of the longest name, "contexto".
  EXPECT_NE(table.out.find("\noracle    ROUGE-SU4  "), std::string::npos) << table.out;
}

// A run's record holds the digests of what it read: an edit of the corpus
// since is warned of, naming the file, and only for the clusters scored.
TEST_F(EvalDemo, WarnsWhenTheCorpusARunReadHasChangedSince) {
  auto copy = spare_copy();
  const std::string text =
      "corpus/Lumenar 3.0/C2/Textos-fonte segmentados/D3_C2_Vespertino.txt.seg";
  // One more sentence changes the bytes of a text after the runs were made. The summaries and
  // references stay the same, so the digest in the record is all that can give the change away.
  test::write_file(copy->path() + "/" + text,
                   test::read_file(copy->path() + "/" + text) + "Uma frase a mais.\r\n");
  struct Case {
    std::string last;
    bool warned;
  };
  // The edited text belongs to cluster 2. Scoring cluster 1 alone must stay silent, though the
  // record covers all four clusters; with --last 2 the warning appears. The status is 0 both
  // times, as a warning does not spoil the scores.
  for (const Case& c : {Case{"1", false}, Case{"2", true}}) {
    SCOPED_TRACE(c.last);
    test::RunResult r = test::run_program(
        "tessela-eval", {"--first", "1", "--last", c.last, "--run", "runs/general"}, "",
        copy->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.empty(), !c.warned) << r.err;
    if (c.warned) {
      EXPECT_NE(r.err.find("warning: 'runs/general/run.json': 1 file the run read has other bytes "
                           "now or cannot be read ('" +
                           text + "')"),
                std::string::npos)
          << r.err;
    }
  }
}

// The demo's experiment file: tessela-batch makes its runs, and
// tessela-eval scores them as the options it stands for do.
TEST_F(EvalDemo, TheExperimentFileIsTheOptionsItStandsFor) {
  auto copy = spare_copy();
  // The copied runs are removed first, so that the folders checked and scored below can only come
  // from the experiment file.
  std::filesystem::remove_all(copy->path() + "/runs");
  test::RunResult made = test::run_program(
      "tessela-batch", {"--experiment", "experiment.json", "--quiet"}, "", copy->path());
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* run : {"general", "contexto"}) {
    // Looks at the last cluster, so a run that stopped early is noticed. The explanation is
    // written only on request, and the fixture's own runs do not ask for it.
    EXPECT_TRUE(std::filesystem::exists(copy->path() + "/runs/" + run + "/C4/Explicacao.txt"))
        << run;
  }
  EXPECT_NE(test::read_file(copy->path() + "/runs/contexto/run.json")
                .find("\"operators\": [\"Contexto\"]"),
            std::string::npos);
  // These flags spell out what the experiment file has to mean. Since the outputs are compared
  // whole, signature included, a change to the demo's experiment.json must be made here too.
  std::vector<std::string> flags = kBothRunsAndBaselines;
  flags.insert(flags.end(), {"--measures", "rouge1,rouge2,rougeLsum", "--stem", "--equal-length",
                             "--fill", "--correction", "holm"});
  test::RunResult by_flags = test::run_program("tessela-eval", flags, "", copy->path());
  test::RunResult by_file =
      test::run_program("tessela-eval", {"--experiment", "experiment.json"}, "", copy->path());
  ASSERT_EQ(by_flags.status, 0) << by_flags.err;
  EXPECT_EQ(by_file.status, 0) << by_file.err;
  EXPECT_EQ(by_file.err, "");
  EXPECT_EQ(by_file.out, by_flags.out);
  // An option beside the file overrides it, and says so.
  test::RunResult beside = test::run_program(
      "tessela-eval", {"--experiment", "experiment.json", "--seed", "7"}, "", copy->path());
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_NE(beside.out.find("|seed:7|"), std::string::npos);
  // The two programs differ here: tessela-eval lets --seed override the file, whereas
  // tessela-batch refuses --first beside it with status 2.
  test::RunResult refused = test::run_program(
      "tessela-batch", {"--experiment", "experiment.json", "--first", "2"}, "", copy->path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--first is the experiment file's to give"), std::string::npos)
      << refused.err;
}

// scripts/upper-bound on the demo's runs: a row per measure scored, the
// clusters counted, and the upper bound's mean F above every other's.
TEST_F(EvalDemo, TheUpperBoundScriptCountsEveryClusterOfEachMeasure) {
  test::TempDir scratch(false);
  const std::string out = scratch.path() + "/out.txt";
  // The script is told through TESSELA_EVAL to use the binary of this build. The output goes to a
  // scratch folder, as the command runs inside the folder all tests share.
  const std::string command =
      "cd '" + work_->path() + "' && TESSELA_EVAL='" + std::string(TESSELA_BINARY_DIR) +
      "/tessela-eval' bash '" + std::string(TESSELA_SOURCE_DIR) +
      "/scripts/upper-bound' --first 1 --last 4 --run runs/general --run runs/contexto "
      "--baseline lead --equal-length > '" +
      out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> lines = lines_of(test::read_file(out));
  // A heading and one row for each of the three default measures.
  ASSERT_EQ(lines.size(), 4u) << test::read_file(out);
  EXPECT_EQ(lines[0].rfind("measure ", 0), 0u);
  for (size_t k = 1; k < 4; ++k) {
    std::istringstream row(lines[k]);
    std::string measure;
    int clusters = 0, below = 0;
    double worst = 0, oracle = 0, best = 0;
    // Columns are read by position; worst is read only to get at the two after it. A row that is
    // too short leaves zeros in the variables, and the strict comparison of oracle with best then
    // fails, so a broken row cannot pass.
    row >> measure >> clusters >> below >> worst >> oracle >> best;
    EXPECT_EQ(measure, k == 1 ? "rouge1" : k == 2 ? "rouge2" : "rougeLsum");
    EXPECT_EQ(clusters, 4);
    EXPECT_LE(below, clusters);
    EXPECT_GT(oracle, best) << lines[k];
  }
}

// Python's json reads every line of the jsonl, and each is the csv row of
// the same place, field for field: numbers as numbers, empty fields null,
// names as they are (unguarded).
TEST_F(EvalDemo, JsonlIsTheCsvALineEachAsPythonsJsonReadsIt) {
  auto copy = spare_copy();
  // The label is awkward on purpose. Its "=" makes the csv put an apostrophe in front, and its
  // quotation mark has to be escaped in csv one way and in json another.
  test::RunResult made = test::run_program(
      "tessela-batch", {"--first", "1", "--last", "4", "--output", "runs/f", "--label", "=f\"x"},
      "", copy->path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<std::string> args = {"--first",    "1",      "--last",       "4",
                                   "--run",      "runs/f", "--run",        "runs/contexto",
                                   "--baseline", "lead",   "--correction", "holm"};
  // Both start from the same arguments, so the format is the only thing in which the two outputs
  // may differ.
  std::vector<std::string> as_csv = args, as_jsonl = args;
  as_csv.insert(as_csv.end(), {"--format", "csv"});
  as_jsonl.insert(as_jsonl.end(), {"--format", "jsonl"});
  test::RunResult csv = test::run_program("tessela-eval", as_csv, "", copy->path());
  test::RunResult jsonl = test::run_program("tessela-eval", as_jsonl, "", copy->path());
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(jsonl.status, 0) << jsonl.err;
  test::TempDir scratch(false);
  test::write_file(scratch.path() + "/out.csv", csv.out);
  test::write_file(scratch.path() + "/out.jsonl", jsonl.out);
  // The script pairs row and object by position and demands the same keys in the same order. An
  // empty csv field must be null, and a text must be equal except for the apostrophe, which is
  // accepted for the awkward label alone. Numbers must agree to 1e-12; booleans are ruled out
  // first because Python counts them as numbers. The expected total is 36 cluster rows, 9 means
  // and 6 differences, 51 in all.
  test::write_file(scratch.path() + "/check.py", R"(import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8', newline='')))
lines = open(sys.argv[2], encoding='utf-8').read().split('\n')
assert lines[-1] == '', 'the last line ends with LF'
objects = [json.loads(line) for line in lines[:-1]]
assert len(objects) == len(rows) == 3 * 4 * 3 + 3 * 3 + 2 * 3, (len(objects), len(rows))
names = {'=f"x'}
for row, o in zip(rows, objects):
    assert list(o) == list(row), (list(o), list(row))
    for k, v in row.items():
        j = o[k]
        if v == '':
            assert j is None, (k, row, o)
        elif isinstance(j, str):
            assert v == j or (v == "'" + j and j in names), (k, v, j)
        else:
            assert not isinstance(j, bool) and abs(float(v) - j) < 1e-12, (k, v, j)
    assert isinstance(o['cluster'], int) or o['cluster'] in ('mean', 'difference'), o
assert objects[0]['system'] == '=f"x' and objects[0]['cluster'] == 1, objects[0]
assert 'corr:holm' in objects[-1]['signature'], objects[-1]
)");
  const std::string command = "python3 " + scratch.path() + "/check.py " + scratch.path() +
                              "/out.csv " + scratch.path() + "/out.jsonl";
  EXPECT_EQ(std::system(command.c_str()), 0) << jsonl.out;
}

// Each setting changed alone gives another signature; the same settings,
// however they are given, the same one.
TEST_F(EvalDemo, TheSignatureTellsEverySettingApartAndOnlyThose) {
  auto copy = spare_copy();
  // The first two files hold the same three words but differ in case, order, repetition and line
  // ends, and must give the same signature. The third lacks "o" and must give another, so the
  // signature depends on the set of words and not on the file's name or bytes.
  test::write_file(copy->path() + "/stop.txt", "de\r\na\r\no\r\n");
  test::write_file(copy->path() + "/same-stop.txt", "O\nA\nde\nde\n");
  test::write_file(copy->path() + "/other-stop.txt", "de\r\na\r\n");
  // Returns the last line of the table for the base arguments plus the given ones. The checks are
  // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value; an
  // output without lines therefore gives an empty string.
  auto signature_of = [&copy](std::vector<std::string> more) {
    std::vector<std::string> args = {"--first", "1", "--last", "2", "--run", "runs/general"};
    args.insert(args.end(), more.begin(), more.end());
    test::RunResult r = test::run_program("tessela-eval", args, "", copy->path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    EXPECT_FALSE(lines.empty());
    return lines.empty() ? std::string() : lines.back();
  };
  using Args = std::vector<std::string>;
  const std::string base = signature_of({});
  // Spells out the defaults, so changing one of them breaks this test. Only the version is taken
  // from the program, which lets a release pass.
  EXPECT_EQ(base,
            "Signature: measures:rouge1+rouge2+rougeLsum|tok:alnum-lc|stem:none|stop:none|"
            "refs:pooled|cut:none|corr:none|boot:1000|seed:20240917|version:" +
                std::string(tessela_version()));
  // Each entry must differ from the base and from every other entry. That is why there are near
  // neighbours: 50 and 51 words, --equal-length with and without --fill, and two stop-word lists
  // one word apart.
  const Args changed_alone[] = {
      {"--stem"},
      {"--stopwords", "stop.txt"},
      {"--stopwords", "other-stop.txt"},
      {"--references-combine", "mean"},
      {"--references-combine", "max"},
      {"--max-words", "50"},
      {"--max-words", "51"},
      {"--equal-length"},
      {"--equal-length", "--fill"},
      {"--max-words", "50", "--fill"},
      {"--correction", "holm"},
      {"--correction", "bonferroni"},
      {"--bootstrap", "999"},
      {"--seed", "1"},
      {"--measures", "rouge1"},
      {"--measures", "rouge1,rouge2,rougeL,rougeLsum,rougeSU4"},
      {"--measures", "rouge1,rouge2,rougeL"},
  };
  std::set<std::string> seen = {base};
  for (const Args& a : changed_alone) {
    SCOPED_TRACE(testing::PrintToString(a));
    std::string s = signature_of(a);
    // insert reports false in second if the signature was seen before, so one set checks every
    // pair.
    EXPECT_TRUE(seen.insert(s).second) << s;
  }
  struct Same {
    Args a, b;
  };
  // The pairs cover defaults written out, options in another order or with "=", and measures
  // listed in another order or twice: "rougeLsum,rouge1,rouge2,rouge1" is the default set.
  const Same same[] = {
      {{},
       {"--references-combine", "pooled", "--bootstrap", "1000", "--seed", "20240917", "--measures",
        "rougeLsum,rouge1,rouge2,rouge1", "--format", "table"}},
      {{"--stem", "--seed", "5", "--max-words", "80"}, {"--max-words=80", "--seed=5", "--stem"}},
      {{}, {"--correction", "none"}},
      // How the files are stored is no setting of the scoring.
      {{}, {"--encoding", "utf-8"}},
      {{"--stopwords", "stop.txt"}, {"--stopwords", "same-stop.txt"}},
      {{"--measures", "rougeSU4,rouge1"}, {"--measures", "rouge1,rougeSU4"}},
      // Baselines are systems, not settings: they change no other score.
      {{}, {"--baseline", "oracle", "--baseline", "lead"}},
  };
  for (const Same& c : same) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
    EXPECT_EQ(signature_of(c.a), signature_of(c.b));
  }
}

// The record of a run gives its rate and its name; runs made otherwise
// than in their preferences are compared with a warning.
TEST_F(EvalDemo, ReadsEachRunsRecord) {
  auto copy = spare_copy();
  // This run differs from runs/general in rate, operator, filling and label, so the tests below
  // can tell which of these the comparison complains about.
  test::RunResult made =
      test::run_program("tessela-batch",
                        {"--first", "1", "--last", "2", "--rate", "0.25", "--operator", "Contexto",
                         "--fill-budget", "--output", "runs/short", "--label", "curto"},
                        "", copy->path());
  ASSERT_EQ(made.status, 0) << made.err;
  test::RunResult r = test::run_program(
      "tessela-eval", {"--first", "1", "--last", "2", "--run", "runs/short"}, "", copy->path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // No --rate was given: the 0.25 in the heading, and with it the names of the summary files, come
  // from run.json.
  EXPECT_EQ(r.out.rfind("ROUGE of the summaries at rate 0.25, clusters 1 to 2", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\ncurto   1 "), std::string::npos) << r.out;
  r = test::run_program("tessela-eval",
                        {"--first", "1", "--last", "2", "--run", "runs/short", "--rate", "0.3"}, "",
                        copy->path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tessela-eval: error: --rate 0.3: 'runs/short/run.json' records the rate 0.25, which "
            "the run's summaries were made with and are named by\n");
  r = test::run_program(
      "tessela-eval",
      {"--first", "1", "--last", "2", "--run", "runs/general", "--run", "runs/short"}, "",
      copy->path());
  EXPECT_EQ(r.status, 0) << r.err;
  // The operators of the two runs differ as well, but the warning leaves them out, because the
  // preferences are what such a comparison is meant to measure. The first run named is the one
  // compared against, so the values read "0.25 against 0.3".
  EXPECT_EQ(r.err,
            "tessela-eval: warning: 'runs/short' was made otherwise than 'runs/general' in more "
            "than its preferences (rate 0.25 against 0.3, fill-budget on against off): their "
            "comparison is not of the preferences alone\n");
  // A record that is there but incomplete is refused with status 2, even though the summaries
  // still lie beside it. A folder without any record is accepted, as the next test shows.
  test::write_file(copy->path() + "/runs/short/run.json", "{\"label\": \"curto\"}");
  r = test::run_program("tessela-eval", {"--first", "1", "--run", "runs/short"}, "", copy->path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'runs/short/run.json': not a record of tessela-batch: the member "
                       "\"program\" is missing"),
            std::string::npos)
      << r.err;
}

// A run named like a formula is no formula in a spreadsheet, and every
// name is valid UTF-8 in csv and json, as Python reads them.
TEST_F(EvalDemo, NamesAreNeitherFormulasNorBytesThatAreNotUtf8) {
  auto copy = spare_copy();
  for (const char* name : {"=1+1", "g\xE9n"}) {
    std::filesystem::copy(copy->path() + "/runs/general", copy->path() + "/" + name,
                          std::filesystem::copy_options::recursive);
    // Without the record there is no label, so each run is called by its folder's name, which is
    // what this test needs. The byte E9 is an accented e in Latin-1 but not valid UTF-8 on its
    // own.
    std::filesystem::remove(copy->path() + "/" + name + "/run.json");
  }
  const std::vector<std::string> args = {"--first", "1", "--run", "=1+1", "--run", "g\xE9n"};
  for (const char* format : {"csv", "json"}) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--format", format});
    test::RunResult r = test::run_program("tessela-eval", a, "", copy->path());
    ASSERT_EQ(r.status, 0) << r.err;
    test::write_file(copy->path() + "/out." + format, r.out);
  }
  // The csv puts an apostrophe before "=1+1", in the compared_with column too, while the json,
  // which no spreadsheet evaluates, keeps the name as it is. In both, the lone byte must arrive as
  // the proper character U+00E9; the utf-8 decoder would reject it otherwise.
  test::write_file(copy->path() + "/check.py", R"(import csv, json
rows = list(csv.DictReader(open('out.csv', encoding='utf-8', newline='')))
assert {r['system'] for r in rows} == {"'=1+1", 'g\u00e9n'}, rows
assert {r['compared_with'] for r in rows if r['cluster'] == 'difference'} == {"'=1+1"}
names = [s['name'] for s in json.load(open('out.json', encoding='utf-8'))['systems']]
assert names == ['=1+1', 'g\u00e9n'], names
)");
  const std::string command = "cd '" + copy->path() + "' && python3 check.py";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Checks a sample of the column names, so that the help keeps up with the csv header; a renamed
// column has to be changed in both.
TEST_F(EvalDemo, HelpDocumentsTheCsvColumnsAndTheSignature) {
  test::RunResult r = test::run_program("tessela-eval", {"--help"}, "", work_->path());
  EXPECT_EQ(r.status, 0);
  for (const char* column : {"compared_with", "share_above", "share_equal", "share_below",
                             "signature", "recall_low", "f_high", "words", "references"}) {
    EXPECT_NE(r.out.find(column), std::string::npos) << column;
  }
  EXPECT_NE(r.out.find("Signature:"), std::string::npos);
}

// The README's demo experiment shows lines of what the program prints, as
// it prints them.
TEST_F(EvalDemo, TheReadmesExperimentIsWhatTheProgramPrints) {
  const std::string readme = test::read_file(std::string(TESSELA_SOURCE_DIR) + "/README.md");
  const size_t section = readme.find("### Experiments: `tessela-eval`");
  ASSERT_NE(section, std::string::npos);
  // Finds the first code block of the section that begins with the table's heading. The search for
  // the closing fence starts after the three opening backticks, and start + 4 also skips their
  // line break, so that shown holds only the lines in between.
  const size_t start = readme.find("```\nsystem ", section);
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("```", start + 3);
  const std::vector<std::string> shown = lines_of(readme.substr(start + 4, end - start - 4));
  // The demo's experiment file, as the README runs it.
  test::RunResult r =
      test::run_program("tessela-eval", {"--experiment", "experiment.json"}, "", work_->path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> printed = lines_of(r.out);
  size_t found = 0;
  for (const std::string& line : shown) {
    if (line.empty()) continue;
    // Every line shown must be printed exactly so, blanks included. The README may leave lines
    // out, and the order is not checked.
    EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end()) << line;
    ++found;
  }
  // Without a lower bound the loop would also pass on an almost empty block, for instance after
  // the README's example was cut down.
  EXPECT_GE(found, 12u);
}

}  // namespace
