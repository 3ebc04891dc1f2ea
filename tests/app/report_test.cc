// tessela-report as a process over the demo experiment (two runs of
// tessela-batch), and the page as a browser shows it: headless Chromium
// renders it, and the test reads the rendered page back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "graph/graph.h"
#include "test_util.h"

namespace {

using namespace tessela;

constexpr int kClusters = 4;

std::string shell_quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The demo with two runs, both with --explain and --graph, made once.
class ReportDemo : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new test::TempDir(false);
    test::copy_demo(work_->path());
    for (const auto& run : std::vector<std::vector<std::string>>{
             {"--output", "runs/general"},
             {"--operator", "Contexto", "--output", "runs/contexto"}}) {
      std::vector<std::string> args = {"--first", "1", "--last", "4", "--explain", "--graph"};
      args.insert(args.end(), run.begin(), run.end());
      test::RunResult r = test::run_program("tessela-batch", args, "", work_->path());
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }

  static const std::string& work() { return work_->path(); }

  static std::vector<std::string> report_args(const std::string& output) {
    return {"--first",      "1",     "--last",        "4",  "--run",
            "runs/general", "--run", "runs/contexto", "-o", output};
  }

  static test::RunResult report(std::vector<std::string> args) {
    return test::run_program("tessela-report", args, "", work());
  }

  // The number of sentences of each demo cluster's graph, as the batch
  // loads it.
  static size_t graph_nodes(int cluster) {
    GrafoCST g(cluster, 5);
    RelationCounts counts{};
    Diagnostics quiet;
    const std::string root = work() + "/corpus/";
    EXPECT_TRUE(load_annotations(annotation_path(root, cluster),
                                 segmented_texts_folder(root, cluster), g, counts, quiet)
                    .ok());
    return g.node_count();
  }

  static test::TempDir* work_;
};

test::TempDir* ReportDemo::work_ = nullptr;

TEST_F(ReportDemo, WritesThePageAndTheSameForAnyNumberOfWorkers) {
  test::RunResult r = report(report_args("report.html"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string page = test::read_file(work() + "/report.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  for (int jobs : {1, 3}) {
    std::vector<std::string> args = report_args("jobs.html");
    args.insert(args.end(), {"--jobs", std::to_string(jobs)});
    ASSERT_EQ(report(args).status, 0);
    EXPECT_TRUE(test::read_file(work() + "/jobs.html") == page) << jobs << " workers";
  }
  // -C as the other programs take it: every path from the folder given.
  test::RunResult from_above =
      test::run_program("tessela-report",
                        {"-C", work(), "--first", "1", "--last", "4", "--run", "runs/general",
                         "--run", "runs/contexto", "-o", "c.html"},
                        "", "/");
  ASSERT_EQ(from_above.status, 0) << from_above.err;
  EXPECT_TRUE(test::read_file(work() + "/c.html") == page);
}

TEST_F(ReportDemo, WithoutRunsTheCorpusIsTheOneSystem) {
  test::RunResult r = report({"--first", "1", "--last", "4", "-o", "corpus.html"});
  // The demo corpus holds no summaries of its own: every cluster lacks them.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("'corpus/Lumenar 3.0/C1/resCluster1_TC 0.30.txt': cannot read the "
                       "annotated summary"),
            std::string::npos)
      << r.err;
  const std::string page = test::read_file(work() + "/corpus.html");
  EXPECT_NE(page.find("system: <span class=\"swatch\""), std::string::npos);
  EXPECT_NE(page.find("</span>corpus</p>"), std::string::npos);
}

TEST_F(ReportDemo, AMissingRunFileIsAnErrorAndItsClusterIsStillReported) {
  const std::string file = "runs/contexto/C2/resCluster2_TC 0.30.txt";
  const std::string saved = test::read_file(work() + "/" + file);
  ASSERT_EQ(std::remove((work() + "/" + file).c_str()), 0);
  test::RunResult r = report(report_args("missing.html"));
  test::write_file(work() + "/" + file, saved);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-report: error: '" + file + "': cannot read the annotated summary: " +
                       test::reason(ENOENT) + "\n");
  const std::string page = test::read_file(work() + "/missing.html");
  const size_t c2 = page.find("<section class=\"cluster\" id=\"c2\"");
  ASSERT_NE(c2, std::string::npos);
  const std::string section = page.substr(c2, page.find("</section>", c2) - c2);
  EXPECT_NE(section.find("<span class=\"badge\">incomplete</span>"), std::string::npos);
  EXPECT_NE(section.find("class=\"cst-graph\""), std::string::npos);
  EXPECT_NE(section.find("id=\"c2-rouge\""), std::string::npos);
  EXPECT_NE(section.find("No summary"), std::string::npos);
}

// As tessela-eval reads them: a run's record names it and gives its rate.
TEST_F(ReportDemo, ARunIsNamedByItsRecordAndReadAtItsRate) {
  test::RunResult made = test::run_program(
      "tessela-batch", {"--first", "1", "--last", "2", "--rate", "0.25", "--explain",
                        "--output", "runs/short", "--label", "curto & breve"},
      "", work());
  ASSERT_EQ(made.status, 0) << made.err;
  test::RunResult r =
      report({"--first", "1", "--last", "2", "--run", "runs/short", "-o", "short.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string page = test::read_file(work() + "/short.html");
  EXPECT_NE(page.find("</span>curto &amp; breve</p>"), std::string::npos);
  EXPECT_EQ(page.find("runs/short</p>"), std::string::npos);
  r = report({"--first", "1", "--run", "runs/short", "--rate", "0.3", "-o", "short.html"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tessela-report: error: --rate 0.3: 'runs/short/run.json' records the rate 0.25, "
            "which the run's summaries were made with and are named by\n");
}

// The page never replaces, nor lands among, what the programs read; the
// refusal comes before any reading or layout, and the input is left as it
// was.
TEST_F(ReportDemo, APageOntoAnInputIsRefused) {
  struct Case {
    std::string output;
    std::string says;
  };
  const std::string c1 = "corpus/Lumenar 3.0/C1/";
  const Case cases[] = {
      {c1 + "CST/Cluster1.xml", "-o: '" + c1 + "CST/Cluster1.xml' lies inside the 'CST' folder"},
      {c1 + "Sumarios/page.html", "-o: '" + c1 + "Sumarios/page.html' lies inside the 'Sumarios'"},
      {"operatorsv.xml", "-o: 'operatorsv.xml' is 'operatorsv.xml', which the report reads"},
      {"runs/general/C1/resCluster1v1._TC0.30.txt",
       "-o: 'runs/general/C1/resCluster1v1._TC0.30.txt' is "
       "'runs/general/C1/resCluster1v1._TC0.30.txt', which the report reads"},
      {"runs/../runs/contexto/C2/Explicacao.txt",
       "-o: 'runs/../runs/contexto/C2/Explicacao.txt' is 'runs/contexto/C2/Explicacao.txt', "
       "which the report reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string before = test::read_file(work() + "/" + c.output);
    test::RunResult r = report(report_args(c.output));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("tessela-report: error: " + c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(test::read_file(work() + "/" + c.output), before);
  }
  // A page that cannot be written is known before any layout.
  test::RunResult r = report(report_args("no/such/folder/page.html"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-report: error: -o: cannot open 'no/such/folder/': " +
                       test::reason(ENOENT) + "\n");
}

// A run interrupted among its moves may be part old, part new: neither the
// report nor the scores are made from it.
TEST_F(ReportDemo, ARunWithAnUnfinishedJournalIsRefused) {
  const std::string journal = "runs/contexto/C3/.tessela-commit";
  test::write_file(work() + "/" + journal, "tessela-commit 1\n");
  const std::string says = "error: '" + journal +
                           "': the run that wrote this folder was interrupted before its files "
                           "were all in place; run tessela-batch on it again first\n";
  test::RunResult r = report(report_args("unfinished.html"));
  test::RunResult scored = test::run_program(
      "tessela-eval", {"--first", "1", "--last", "4", "--run", "runs/contexto"}, "", work());
  std::remove((work() + "/" + journal).c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-report: " + says);
  EXPECT_FALSE(test::exists(work() + "/unfinished.html"));
  EXPECT_EQ(scored.status, 1);
  EXPECT_EQ(scored.out, "");
  EXPECT_EQ(scored.err, "tessela-eval: " + says);
}

TEST_F(ReportDemo, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // on stderr, or on stdout for status 0
  } cases[] = {
      {{"--help"}, 0, "Examples:\n  tessela-report -C demo --first 1 --last 4 -o report.html"},
      {{"--version"}, 0, "tessela-report 1.1.0\n"},
      {{"--first", "1"}, 2, "option -o (--output) is required"},
      {{"-o", "x.html"}, 2, "option --first is required"},
      {{"--first", "4", "--last", "1", "-o", "x.html"}, 2, "--first 4 is greater than --last 1"},
      {{"--first", "1", "--rate", "0", "-o", "x.html"}, 2, "must be greater than 0"},
      {{"--first", "1", "--jobs", "0", "-o", "x.html"}, 2, "--jobs: \"0\" must be a whole number"},
      {{"--first", "1", "--slots", "x", "-o", "x.html"}, 2, "--slots: \"x\""},
      {{"--first", "1", "--max-sentences", "0", "-o", "x.html"}, 2, "--max-sentences: \"0\""},
      {{"--first", "1", "--layout-seconds", "x", "-o", "x.html"}, 2, "--layout-seconds: \"x\""},
      {{"--first", "1", "--runs", "a", "-o", "x.html"}, 2, "did you mean \"--run\"?"},
      {{"--first", "1", "--run", "", "-o", "x.html"}, 2, "--run: the folder name is empty"},
      {{"-C", "no/such/folder", "--first", "1", "-o", "x.html"}, 2, "cannot enter folder"},
  };
  for (const Case& c : cases) {
    test::RunResult r = report(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string& text = c.status == 0 ? r.out : r.err;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    if (c.status == 2 && c.args.front() != "-C") {
      EXPECT_NE(r.err.find("usage: tessela-report"), std::string::npos);
    }
  }
  EXPECT_FALSE(test::exists(work() + "/x.html"));
}

// --- The page in a browser -------------------------------------------------

std::string find_chromium() {
  if (const char* path = std::getenv("PATH")) {
    for (const std::string& dir : split(path, ':')) {
      if (!dir.empty() && ::access((dir + "/chromium").c_str(), X_OK) == 0)
        return dir + "/chromium";
    }
  }
  return ::access("/usr/bin/chromium", X_OK) == 0 ? "/usr/bin/chromium" : "";
}

struct Browser {
  int status = -1;
  std::string out, err;
};

// Chromium, headless and cut off from every service, in a profile of its
// own; extra are the arguments of what to do.
Browser chromium(const std::string& binary, const std::string& extra, const std::string& page) {
  test::TempDir io(false);
  std::string command = "timeout 120 " + shell_quoted(binary) +
                        " --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update"
                        " --disable-sync --hide-scrollbars --enable-logging=stderr --v=0"
                        " --user-data-dir=" +
                        shell_quoted(io.path() + "/profile") +
                        (::geteuid() == 0 ? " --no-sandbox" : "") + " " + extra + " " +
                        shell_quoted("file://" + page) + " >" + shell_quoted(io.path() + "/out") +
                        " 2>" + shell_quoted(io.path() + "/err") + " </dev/null";
  Browser b;
  int raw = std::system(command.c_str());
  if (raw != -1 && WIFEXITED(raw)) b.status = WEXITSTATUS(raw);
  b.out = test::read_file(io.path() + "/out");
  b.err = test::read_file(io.path() + "/err");
  return b;
}

std::string last_lines(const std::string& text, size_t n) {
  std::vector<std::string> lines = split(text, '\n');
  std::string out;
  for (size_t k = lines.size() > n ? lines.size() - n : 0; k < lines.size(); ++k) {
    out += lines[k] + "\n";
  }
  return out;
}

// The text of each cell of each row of the table with the given id.
std::vector<std::vector<std::string>> table_rows(const std::string& dom, const std::string& id) {
  std::vector<std::vector<std::string>> rows;
  const size_t at = dom.find("<table class=\"rouge\" id=\"" + id + "\"") != std::string::npos
                        ? dom.find("<table class=\"rouge\" id=\"" + id + "\"")
                        : dom.find("<table id=\"" + id + "\"");
  if (at == std::string::npos) return rows;
  const size_t end = dom.find("</table>", at);
  const size_t body = dom.find("<tbody>", at);
  if (body == std::string::npos || body > end) return rows;
  const std::string table = dom.substr(body, end - body);
  for (size_t r = table.find("<tr>"); r != std::string::npos; r = table.find("<tr>", r + 1)) {
    const std::string row = table.substr(r, table.find("</tr>", r) - r);
    std::vector<std::string> texts;
    for (size_t c = row.find("<t", 1); c != std::string::npos; c = row.find("<t", c + 1)) {
      if (row.compare(c, 3, "<th") != 0 && row.compare(c, 3, "<td") != 0) continue;
      const size_t start = row.find('>', c) + 1;
      // The cell's text, without the tags inside it.
      std::string text;
      bool in_tag = false;
      for (size_t i = start; i < row.size() && row.compare(i, 3, "</t") != 0; ++i) {
        if (row[i] == '<') in_tag = true;
        if (!in_tag) text += row[i];
        if (row[i] == '>') in_tag = false;
      }
      texts.push_back(text);
    }
    rows.push_back(texts);
  }
  return rows;
}

std::string measure_title(const std::string& key) {
  return key == "rouge1" ? "ROUGE-1" : key == "rouge2" ? "ROUGE-2" : "ROUGE-L";
}

TEST_F(ReportDemo, ChromiumShowsEveryGraphAndTheScoresOfTesselaEval) {
  const std::string binary = find_chromium();
  if (binary.empty()) GTEST_SKIP() << "no chromium on PATH nor /usr/bin/chromium";
  ASSERT_EQ(report(report_args("shown.html")).status, 0);
  const std::string page = work() + "/shown.html";
  Browser dump = chromium(binary, "--dump-dom", page);
  if (dump.status != 0 || dump.out.find("<html") == std::string::npos) {
    GTEST_SKIP() << "Chromium cannot start here (exit status " << dump.status << "):\n"
                 << last_lines(dump.err, 8);
  }
  const std::string& dom = dump.out;
  // The page's own script ran, and nothing was told on the console.
  EXPECT_NE(dom.find("title=\"Sort by this column\""), std::string::npos);
  for (const std::string& line : split(dump.err, '\n')) {
    EXPECT_EQ(line.find(":CONSOLE"), std::string::npos) << line;
  }
  // One graph per cluster, with every sentence of the cluster's graph.
  for (int n = 1; n <= kClusters; ++n) {
    SCOPED_TRACE("cluster " + std::to_string(n));
    const std::string open = "<figure class=\"cst-graph\" id=\"c" + std::to_string(n) + "-graph\"";
    const size_t at = dom.find(open);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(dom.find(open, at + 1), std::string::npos);
    const std::string figure = dom.substr(at, dom.find("</figure>", at) - at);
    size_t nodes = 0;
    for (size_t k = figure.find("class=\"node\""); k != std::string::npos;
         k = figure.find("class=\"node\"", k + 1)) {
      ++nodes;
    }
    EXPECT_EQ(nodes, graph_nodes(n));
    EXPECT_GT(nodes, 20u);
  }
  // The ROUGE tables hold tessela-eval's numbers, row for row.
  test::RunResult eval = test::run_program("tessela-eval",
                                           {"--first", "1", "--last", "4", "--run", "runs/general",
                                            "--run", "runs/contexto", "--format", "csv"},
                                           "", work());
  ASSERT_EQ(eval.status, 0) << eval.err;
  std::vector<std::string> lines = split(eval.out, '\n');
  // The first six columns are those of every row; the paired differences
  // come last, which the page shows otherwise.
  ASSERT_EQ(lines.front().rfind("system,cluster,measure,recall,precision,f,", 0), 0u);
  std::map<std::string, std::vector<std::vector<std::string>>> tables;
  size_t checked = 0;
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> f = split(lines[k], ',');
    ASSERT_EQ(f.size(), 19u) << lines[k];
    if (f[1] == "difference") continue;
    const std::string id = f[1] == "mean" ? "means" : "c" + f[1] + "-rouge";
    if (!tables.count(id)) tables[id] = table_rows(dom, id);
    bool found = false;
    for (const std::vector<std::string>& row : tables[id]) {
      if (row.empty() || row[0] != f[0]) continue;
      if (f[1] == "mean") {
        if (row.size() < 5 || row[1] != measure_title(f[2])) continue;
        EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.begin() + 5),
                  (std::vector<std::string>{f[3], f[4], f[5]}))
            << lines[k];
      } else {
        const size_t m = f[2] == "rouge1" ? 0 : f[2] == "rouge2" ? 1 : 2;
        ASSERT_EQ(row.size(), 10u);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 1 + 3 * m, row.begin() + 4 + 3 * m),
                  (std::vector<std::string>{f[3], f[4], f[5]}))
            << lines[k];
      }
      found = true;
    }
    EXPECT_TRUE(found) << lines[k];
    ++checked;
  }
  EXPECT_EQ(checked, 2u * (kClusters + 1) * 3);
  // What it looks like: kept beside the build, not in the sources.
  const std::string shot = std::string(TESSELA_BINARY_DIR) + "/report-demo.png";
  std::remove(shot.c_str());
  Browser picture =
      chromium(binary, "--screenshot=" + shell_quoted(shot) + " --window-size=1400,3800", page);
  EXPECT_EQ(picture.status, 0) << last_lines(picture.err, 8);
  EXPECT_TRUE(test::exists(shot));
}

}  // namespace
