// The three programs over ranges of clusters as processes: --all, and the
// progress line on a terminal (stderr on a pseudo-terminal), which must
// change nothing else.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using namespace e2e;

std::string path_line(int cluster) {
  const std::string n = std::to_string(cluster);
  return "corpus/Lumenar 3.0/C" + n + "/CST/Cluster" + n + ".xml\n";
}

// Adds to the fixture clusters 1 and 2 cluster 2 again as cluster 10, and
// folders that are no cluster: C3 without its annotation file, C04.
void add_gaps(const WorkFolder& w) {
  const std::string corpus = w.file("corpus/Lumenar 3.0/");
  fs::copy(corpus + "C2", corpus + "C10", fs::copy_options::recursive);
  fs::rename(corpus + "C10/CST/Cluster2.xml", corpus + "C10/CST/Cluster10.xml");
  fs::copy(corpus + "C2", corpus + "C04", fs::copy_options::recursive);
  fs::rename(corpus + "C04/CST/Cluster2.xml", corpus + "C04/CST/Cluster4.xml");
  fs::create_directories(corpus + "C3/Textos-fonte segmentados");
}

TEST(AllClusters, BatchTakesEveryAnnotatedClusterInNumericOrder) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> clusters;
  };
  const Case cases[] = {
      {{"--all"}, {1, 2, 10}},
      {{"--all", "--jobs", "3"}, {1, 2, 10}},
      {{"--all", "--first", "2"}, {2, 10}},
      {{"--all", "--last", "60"}, {1, 2, 10}},
      {{"--all", "--first", "-5", "--last", "9"}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    WorkFolder w;
    add_gaps(w);
    test::RunResult r = test::run_program("tessela-batch", c.args, "", w.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out, err;
    std::array<int, 14> counts{};
    for (int n : c.clusters) {
      out += path_line(n);
      err += type_warnings("tessela-batch", n);  // cluster 10's are cluster 2's
      counts = sum(counts, n == 1 ? kCountsC1 : kCountsC2);
    }
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(w.read("xrel.txt"), xrel(counts));
    EXPECT_EQ(test::exists(w.cluster_file(10, "resCluster10v1._TC0.30.txt")),
              c.clusters.back() == 10);
    EXPECT_FALSE(test::exists(w.cluster_file(3, "Ranque_Inicial.txt")));
  }
}

TEST(AllClusters, NoClusterInTheBoundsIsABadCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--all", "--first", "3", "--last", "9"},
       "tessela-batch: error: --all: 'corpus/Lumenar 3.0' holds no cluster folder C<N> from 3 "
       "to 9 with its annotation file CST/Cluster<N>.xml\n"},
      {{"--all", "--first", "11"},
       "tessela-batch: error: --all: 'corpus/Lumenar 3.0' holds no cluster folder C<N> from 11 "
       "to 2147483647 with its annotation file CST/Cluster<N>.xml\n"},
      {{"--all", "--first", "5", "--last", "4"},
       "tessela-batch: error: --first 5 is greater than --last 4: no cluster would be "
       "processed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    WorkFolder w;
    add_gaps(w);
    test::RunResult r = test::run_program("tessela-batch", c.args, "", w.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(test::exists(w.file("xrel.txt")));
  }
  test::TempDir empty(false);
  test::RunResult r = test::run_program("tessela-batch", {"--all"}, "", empty.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tessela-batch: error: --all: 'Lumenar 3.0': cannot read the corpus folder: " +
                       test::reason(ENOENT) + "\n");
}

// The demo with cluster 3's annotation file taken away and the summaries of
// the other clusters in the corpus.
class DemoWithAGap : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new test::TempDir(false);
    test::copy_demo(work_->path());
    fs::remove(work_->path() + "/corpus/Lumenar 3.0/C3/CST/Cluster3.xml");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--all"}, {"--all", "--explain", "--graph", "--output", "runs/a"}}) {
      test::RunResult r = test::run_program("tessela-batch", args, "", work_->path());
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  static const std::string& work() { return work_->path(); }
  static test::TempDir* work_;
};

test::TempDir* DemoWithAGap::work_ = nullptr;

TEST_F(DemoWithAGap, EvalAllScoresTheClustersThatAreThere) {
  test::RunResult all = test::run_program("tessela-eval", {"--all", "--format", "csv"}, "", work());
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.err, "");
  // The range 1..4 scores the same clusters, and says that 3 is missing.
  test::RunResult range = test::run_program(
      "tessela-eval", {"--first", "1", "--last", "4", "--format", "csv"}, "", work());
  EXPECT_EQ(range.status, 1);
  EXPECT_NE(range.err.find("cluster 3 is left out"), std::string::npos) << range.err;
  EXPECT_EQ(all.out, range.out);
  EXPECT_NE(all.out.find("corpus,4,rouge1,"), std::string::npos) << all.out;
}

TEST_F(DemoWithAGap, ReportAllDrawsTheClustersThatAreThere) {
  test::RunResult r = test::run_program("tessela-report",
                                        {"--all", "--run", "runs/a", "-o", "all.html"}, "", work());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string page = test::read_file(work() + "/all.html");
  for (int n : {1, 2, 4}) {
    EXPECT_NE(page.find("id=\"c" + std::to_string(n) + "\""), std::string::npos) << n;
  }
  EXPECT_EQ(page.find("id=\"c3\""), std::string::npos);
}

// What a terminal shows once every byte has been written to it: a carriage
// return goes back to the start of the line, a line feed to the next line,
// every other byte is written over what was there. Blanks at the end of a
// line are not seen.
std::vector<std::string> screen(const std::string& bytes) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// Each state of the progress line, in the order drawn.
std::vector<std::string> progress_shown(const std::string& bytes) {
  std::vector<std::string> shown;
  const std::regex drawn("\r([0-9]+/[0-9]+ [a-z]+)");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), drawn);
       it != std::sregex_iterator(); ++it) {
    if (shown.empty() || shown.back() != (*it)[1]) shown.push_back((*it)[1]);
  }
  return shown;
}

std::vector<std::string> counted(int total, const std::string& what) {
  std::vector<std::string> states;
  for (int i = 0; i <= total; ++i)
    states.push_back(std::to_string(i) + "/" + std::to_string(total) + " " + what);
  return states;
}

// With stdout on the same terminal, each cluster's path line too stands
// on a line of its own, before the messages of its cluster.
TEST(Progress, OutputOnTheSameTerminalIsNotRunIntoEither) {
  WorkFolder w;
  test::RunResult r = test::run_program_on_terminal(
      "tessela-batch", {"--first", "1", "--last", "2", "--jobs", "2"}, w.path(), true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(progress_shown(r.err), counted(2, "clusters"));
  EXPECT_EQ(screen(r.err), screen(kPathLineC1 + type_warnings("tessela-batch", 1) + kPathLineC2 +
                                  type_warnings("tessela-batch", 2)));
}

TEST_F(DemoWithAGap, ProgressOnATerminalOnlyAndNothingElseChanges) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  std::vector<std::string> report_stages = counted(3, "clusters");
  for (const std::string& s : counted(3, "graphs")) report_stages.push_back(s);
  const Case cases[] = {
      {"tessela-batch", {"--all", "--output", "runs/b", "--jobs", "1"}, counted(3, "clusters")},
      {"tessela-batch", {"--all", "--output", "runs/c", "--jobs", "4"}, counted(3, "clusters")},
      // A range with a missing cluster: its messages come between the
      // states of the line.
      {"tessela-batch",
       {"--first", "1", "--last", "4", "--output", "runs/d"},
       counted(4, "clusters")},
      {"tessela-eval", {"--first", "1", "--last", "4"}, counted(4, "clusters")},
      {"tessela-report", {"--all", "--run", "runs/a", "-o", "p.html"}, counted(3, "clusters")},
      // Graphviz's layouts, in worker processes, have a stage of their own.
      {"tessela-report",
       {"--all", "--run", "runs/a", "-o", "p.html", "--drawing", "graphviz", "--jobs", "2"},
       report_stages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + testing::PrintToString(c.args));
    test::RunResult plain = test::run_program(c.program, c.args, "", work());
    test::RunResult terminal = test::run_program_on_terminal(c.program, c.args, work());
    EXPECT_EQ(terminal.status, plain.status);
    EXPECT_EQ(terminal.out, plain.out);
    EXPECT_EQ(progress_shown(terminal.err), c.shown);
    // Every message stands on a line of its own, and the progress line is
    // wiped at the end: the screen shows what a log would hold.
    std::vector<std::string> expected = screen(plain.err);
    EXPECT_EQ(screen(terminal.err), expected) << testing::PrintToString(terminal.err);

    std::vector<std::string> quiet_args = c.args;
    quiet_args.push_back("--quiet");
    test::RunResult quiet = test::run_program_on_terminal(c.program, quiet_args, work());
    EXPECT_EQ(quiet.status, plain.status);
    EXPECT_EQ(quiet.out, plain.out);
    EXPECT_EQ(quiet.err, plain.err);
  }
}

}  // namespace
