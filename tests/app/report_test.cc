// tessela-report as a process over the demo experiment (two runs of
// tessela-batch) and over one of the size of a real one (50 generated
// clusters, five runs), and the page as a browser shows it: headless
// Chromium renders it, and the test reads the rendered page back. The
// page's figures are tessela-eval's for the same options, whatever they
// are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/strings.h"
#include "base/version.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "graph/graph.h"
#include "test_util.h"

namespace {

using namespace tessela;

// Runs tessela-batch, tessela-report and tessela-eval as processes and holds the page that the
// report writes against the scores in tessela-eval's csv. Each fixture prepares its corpus and
// runs once, in a static folder that its tests share, so a test that alters an input has to put it
// back before it ends. The page is checked as text, through string searches and read_table, and as
// a browser holds it, through render, which loads a copy with kProbe added and parses the answer
// with read_probe. expect_figures_of accepts the written markup and the browser's DOM alike, so
// one comparison serves both.
constexpr int kClusters = 4;

// Empty parts in the middle are kept, an empty last part is not: "a,,b" gives three parts, "a,b,"
// gives two and an empty text none. A text that ends in a line feed therefore yields no extra
// empty line, while a csv line whose last field is empty comes out one field short.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The search resumes one character after the start of the last match, so overlapping matches count
// too: "aa" occurs twice in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A table of the page, as its markup or Chromium's DOM holds it: the text
// of each cell, without the tags inside it.
struct Table {
  std::vector<std::string> headings;           // of its first heading row
  std::vector<std::vector<std::string>> rows;  // of its body
};

// Looks for opening tags that begin with "<t" and keeps those of cells; closing tags start with
// "</" and so never match the search. Entities are left encoded, so an ampersand in a cell reads
// as &amp; here.
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> texts;
  for (size_t c = row.find("<t"); c != std::string::npos; c = row.find("<t", c + 1)) {
    // "<th" counts only when a space or '>' follows, or "<thead" would be taken for a heading
    // cell.
    if (row.compare(c, 4, "<th ") != 0 && row.compare(c, 4, "<th>") != 0 &&
        row.compare(c, 3, "<td") != 0) {
      continue;
    }
    std::string text;
    bool in_tag = false;
    // Copies from behind the cell's own '>' to the first "</t". The flag is set before the
    // character is added and cleared after it, so neither bracket of an inner tag gets into the
    // text: <b>0.41</b> leaves 0.41.
    for (size_t i = row.find('>', c) + 1; i < row.size() && row.compare(i, 3, "</t") != 0; ++i) {
      if (row[i] == '<') in_tag = true;
      if (!in_tag) text += row[i];
      if (row[i] == '>') in_tag = false;
    }
    texts.push_back(text);
  }
  return texts;
}

// An id that is not on the page gives an empty table, which the callers notice because no row
// matches. The table must not contain another one, since the first </table> after its start ends
// it.
Table read_table(const std::string& html, const std::string& id) {
  Table t;
  // The leading space keeps an attribute whose name merely ends in id, such as data-id, from
  // matching.
  const size_t named = html.find(" id=\"" + id + "\"");
  if (named == std::string::npos) return t;
  // The id may follow other attributes, so the start of the tag is searched for backwards from it.
  const size_t at = html.rfind("<table", named);
  const size_t end = html.find("</table>", at);
  const std::string table = html.substr(at, end - at);
  // Without a <thead> both searches end in npos and the headings stay empty.
  const size_t head = table.find("<tr", table.find("<thead>"));
  if (head != std::string::npos) {
    t.headings = cells_of(table.substr(head, table.find("</tr>", head) - head));
  }
  const size_t body = table.find("<tbody>");
  const size_t body_end = table.find("</tbody>");
  // The bound at </tbody> leaves out rows of a footer, and the start at <tbody> those of the head.
  for (size_t r = table.find("<tr", body); r != std::string::npos && r < body_end;
       r = table.find("<tr", r + 1)) {
    t.rows.push_back(cells_of(table.substr(r, table.find("</tr>", r) - r)));
  }
  return t;
}

std::string title_of(const std::string& key) {
  return key == "rouge1"      ? "ROUGE-1"
         : key == "rouge2"    ? "ROUGE-2"
         : key == "rougeL"    ? "ROUGE-L"
         : key == "rougeLsum" ? "ROUGE-Lsum"
                              : "ROUGE-SU4";
}

// Figures of the page, with four decimals, against those of the csv, with
// six: each is the other rounded (the page rounds the value itself).
void expect_rounded(const std::vector<std::string>& page, const std::vector<std::string>& csv) {
  ASSERT_EQ(page.size(), csv.size());
  for (size_t k = 0; k < page.size(); ++k) {
    const size_t point = page[k].find('.');
    EXPECT_TRUE(point != std::string::npos && page[k].size() - point - 1 == 4) << page[k];
    EXPECT_NEAR(std::stod(page[k]), std::stod(csv[k]), 0.5e-4 + 1e-6) << page[k] << " " << csv[k];
  }
}

// Every figure of tessela-eval's csv that the page shows, against the
// page: each cluster's F for each system and measure (the per-cluster
// tables and each cluster's own table), the means, and the signature.
// Returns the figures compared.
size_t expect_figures_of(const std::string& csv, const std::string& html) {
  std::map<std::string, Table> tables;
  auto table = [&](const std::string& id) -> const Table& {
    if (!tables.count(id)) tables[id] = read_table(html, id);
    return tables[id];
  };
  std::vector<std::string> lines = split(csv, '\n');
  EXPECT_EQ(lines.front().rfind("system,cluster,measure,recall,precision,f,", 0), 0u);
  size_t compared = 0;
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> f = split(lines[k], ',');
    EXPECT_EQ(f.size(), 19u) << lines[k];
    if (f.size() != 19u || f[1] == "difference") continue;
    SCOPED_TRACE(lines[k]);
    EXPECT_NE(html.find("<code>" + f[18] + "</code>"), std::string::npos) << "the signature";
    if (f[1] == "mean") {
      bool found = false;
      for (const std::vector<std::string>& row : table("means").rows) {
        if (row.size() < 5 || row[0] != f[0] || row[1] != title_of(f[2])) continue;
        expect_rounded(std::vector<std::string>(row.begin() + 2, row.begin() + 5),
                       {f[3], f[4], f[5]});
        found = true;
      }
      EXPECT_TRUE(found);
      ++compared;
      continue;
    }
    // The table of every cluster's F: a column per system.
    const Table& all = table("per-cluster-" + f[2]);
    // The upper bound's column is marked as the ceiling.
    const auto column =
        std::find_if(all.headings.begin(), all.headings.end(),
                     [&f](const std::string& h) { return h == f[0] || h == f[0] + " (ceiling)"; });
    EXPECT_NE(column, all.headings.end()) << f[0];
    if (column == all.headings.end()) continue;
    bool found = false;
    for (const std::vector<std::string>& row : all.rows) {
      if (!row.empty() && row[0] == f[1]) {
        expect_rounded({row.at(static_cast<size_t>(column - all.headings.begin()))}, {f[5]});
        found = true;
      }
    }
    EXPECT_TRUE(found);
    // The cluster's own table: recall, precision and F of each measure.
    const Table& own = table("c" + f[1] + "-rouge");
    size_t measures = 0, m = 0;
    for (const std::string key : {"rouge1", "rouge2", "rougeL", "rougeLsum", "rougeSU4"}) {
      if (html.find("id=\"per-cluster-" + key + "\"") == std::string::npos) continue;
      if (key == f[2]) m = measures;
      ++measures;
    }
    found = false;
    for (const std::vector<std::string>& row : own.rows) {
      if (row.empty() || row[0] != f[0]) continue;
      EXPECT_EQ(row.size(), 2 + 3 * measures);
      if (row.size() != 2 + 3 * measures) continue;
      expect_rounded(std::vector<std::string>(row.begin() + 1 + 3 * m, row.begin() + 4 + 3 * m),
                     {f[3], f[4], f[5]});
      EXPECT_EQ(row.back(), f[6]) << "the words";
      found = true;
    }
    EXPECT_TRUE(found);
    ++compared;
  }
  return compared;
}

// The clusters of the page, in order.
std::vector<int> clusters_of(const std::string& html) {
  std::vector<int> clusters;
  const std::string open = "<details class=\"cluster\" data-cluster=\"";
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    // std::stoi stops at the quote that closes the attribute, so the rest of the page behind the
    // number does no harm.
    clusters.push_back(std::stoi(html.substr(at + open.size())));
  }
  return clusters;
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
      // These arguments are common to both runs, which differ in operator and output folder alone,
      // so the tests have two systems over the same clusters.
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

  // The output comes last and is relative to work(). Tests append further options to the returned
  // list.
  static std::vector<std::string> report_args(const std::string& output) {
    return {"--first",      "1",     "--last",        "4",  "--run",
            "runs/general", "--run", "runs/contexto", "-o", output};
  }

  // Runs the program in work(), which is why the tests give relative paths to it and put work() in
  // front when they read a file back.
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
    // EXPECT_TRUE and not ASSERT_TRUE, since the function returns a value. If loading fails the
    // test is marked as failed and the count is whatever the graph holds by then.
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
  EXPECT_EQ(count_of(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"arcs\""),
            static_cast<size_t>(kClusters));
  // Graphviz's drawings, laid out in worker processes, are the same for
  // any number of them.
  std::string graphviz;
  // Both rounds write to the same file name, so the number of workers is the one thing that
  // changes. The first page is kept and the second is held against it.
  for (int jobs : {1, 3}) {
    std::vector<std::string> args = report_args("jobs.html");
    args.insert(args.end(), {"--drawing", "graphviz", "--jobs", std::to_string(jobs)});
    ASSERT_EQ(report(args).status, 0);
    const std::string drawn = test::read_file(work() + "/jobs.html");
    // The drawing replaces the arcs of the default page and does not come in addition to them.
    EXPECT_EQ(count_of(drawn, "class=\"arcs\""), 0u);
    EXPECT_EQ(count_of(drawn, "<g id=\"c1-g-graph0\""), 1u);
    if (graphviz.empty()) graphviz = drawn;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole pages, as EXPECT_EQ
    // would.
    EXPECT_TRUE(drawn == graphviz) << jobs << " workers";
  }
  // -C as the other programs take it: every path from the folder given.
  test::RunResult from_above =
      test::run_program("tessela-report",
                        {"-C", work(), "--first", "1", "--last", "4", "--run", "runs/general",
                         "--run", "runs/contexto", "-o", "c.html"},
                        "", "/");
  ASSERT_EQ(from_above.status, 0) << from_above.err;
  // This page has another file name and was made from another starting folder, so equality also
  // shows that neither leaves a trace in it.
  EXPECT_TRUE(test::read_file(work() + "/c.html") == page);
}

// Each run's rankings come from its explanation's record: the places of
// the sentences of cluster 3's windows before and after the preferences,
// taken, removed or moved, as the page showed them when it read them out of
// Explicacao.txt.
TEST_F(ReportDemo, TheRankingsAreThoseOfEachRunsRecord) {
  ASSERT_EQ(report(report_args("ranks.html")).status, 0);
  const std::string page = test::read_file(work() + "/ranks.html");
  const std::string arrow = "\xE2\x86\x92";
  auto row = [](const std::string& sentence, const std::string& general,
                const std::string& contexto) {
    return "<tr><th scope=\"row\"><a href=\"#c3-g-" + sentence + "\">" + sentence + "</a></th>" +
           general + contexto + "</tr>\n";
  };
  auto cell = [&arrow](const std::string& cls, int from, int to, bool removed = false) {
    return "<td" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + ">" +
           std::to_string(from) + " " + arrow + " " + std::to_string(to) +
           (removed ? " removed" : "") + "</td>";
  };
  const std::string table = "<tbody>\n" + row("D1_S2", cell("taken", 0, 0), cell("taken", 0, 0)) +
                            row("D1_S1", cell("taken", 1, 1), cell("taken down", 1, 2)) +
                            row("D3_S3", cell("", 32, 32), cell("taken up", 32, 1)) +
                            row("D3_S1", cell("removed", 2, 2, true), cell("removed", 2, 3, true)) +
                            row("D4_S1", cell("taken", 3, 3), cell("down", 3, 4)) + "</tbody>";
  const size_t cluster = page.find("<details class=\"cluster\" data-cluster=\"3\"");
  ASSERT_NE(cluster, std::string::npos);
  const size_t ranks = page.find("<table class=\"ranks\">", cluster);
  ASSERT_NE(ranks, std::string::npos);
  EXPECT_EQ(page.find(table, ranks), page.find("<tbody>", ranks)) << page.substr(ranks, 2000);
}

// The demo's experiment file (its runs are the suite's) gives the page the
// options it stands for give, whatever the working folder's path.
TEST_F(ReportDemo, TheExperimentFileIsThePageOfItsOptions) {
  std::vector<std::string> flags = report_args("flags.html");
  flags.insert(flags.end(), {"--baseline", "lead", "--baseline", "random", "--baseline", "oracle",
                             "--measures", "rouge1,rouge2,rougeLsum", "--stem", "--equal-length",
                             "--fill", "--correction", "holm"});
  ASSERT_EQ(report(flags).status, 0);
  test::RunResult r = test::run_program(
      "tessela-report", {"-C", work(), "--experiment", "experiment.json", "-o", "file.html"}, "",
      "/");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string page = test::read_file(work() + "/file.html");
  EXPECT_TRUE(page == test::read_file(work() + "/flags.html"));
  EXPECT_NE(page.find("|fill:first-system|corr:holm|"), std::string::npos);
  // A page of one cluster, from the file with --clusters beside it: the
  // clusters' members give way, with a note.
  r = report({"--experiment", "experiment.json", "--clusters", "3", "-o", "one.html"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("note: --clusters given beside the experiment file 'experiment.json' "
                       "overrides its \"first\""),
            std::string::npos)
      << r.err;
  EXPECT_NE(test::read_file(work() + "/one.html").find("one cluster: no interval"),
            std::string::npos);
}

TEST_F(ReportDemo, WithoutRunsTheCorpusIsTheOneSystem) {
  test::RunResult r = report({"--first", "1", "--last", "4", "-o", "corpus.html"});
  // The demo corpus holds no summaries of its own: every cluster lacks them.
  EXPECT_EQ(r.status, 1);
  // The message names the first cluster's file, while the page read below shows that the report
  // was written in spite of status 1.
  EXPECT_NE(r.err.find("'corpus/Lumenar 3.0/C1/resCluster1_TC 0.30.txt': cannot read the "
                       "annotated summary"),
            std::string::npos)
      << r.err;
  const std::string page = test::read_file(work() + "/corpus.html");
  EXPECT_NE(page.find("</span>corpus</th><td class=\"text made\">The summaries in each "
                      "cluster&#39;s folder of the corpus"),
            std::string::npos);
}

TEST_F(ReportDemo, AMissingRunFileIsAnErrorAndItsClusterIsStillReported) {
  const std::string file = "runs/contexto/C2/resCluster2_TC 0.30.txt";
  const std::string saved = test::read_file(work() + "/" + file);
  ASSERT_EQ(std::remove((work() + "/" + file).c_str()), 0);
  test::RunResult r = report(report_args("missing.html"));
  test::write_file(work() + "/" + file, saved);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-report: error: '" + file +
                       "': cannot read the annotated summary: " + test::reason(ENOENT) + "\n");
  const std::string page = test::read_file(work() + "/missing.html");
  const size_t c2 = page.find("<details class=\"cluster\" data-cluster=\"2\"");
  ASSERT_NE(c2, std::string::npos);
  const std::string section = page.substr(c2, page.find("</details>", c2) - c2);
  EXPECT_NE(section.find("<span class=\"badge\">incomplete</span>"), std::string::npos);
  EXPECT_NE(section.find("class=\"cst-graph\""), std::string::npos);
  EXPECT_NE(section.find("id=\"c2-rouge\""), std::string::npos);
  EXPECT_NE(section.find("No summary"), std::string::npos);
}

// As tessela-eval reads them: a run's record names it and gives its rate.
TEST_F(ReportDemo, ARunIsNamedByItsRecordAndReadAtItsRate) {
  test::RunResult made =
      test::run_program("tessela-batch",
                        {"--first", "1", "--last", "2", "--rate", "0.25", "--explain", "--output",
                         "runs/short", "--label", "curto & breve"},
                        "", work());
  ASSERT_EQ(made.status, 0) << made.err;
  test::RunResult r =
      report({"--first", "1", "--last", "2", "--run", "runs/short", "-o", "short.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string page = test::read_file(work() + "/short.html");
  EXPECT_NE(page.find("</span>curto &amp; breve</th>"), std::string::npos);
  EXPECT_NE(page.find("rate 0.25"), std::string::npos);
  EXPECT_NE(page.find("--label &#39;curto &amp; breve&#39;</code>"), std::string::npos);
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
    std::vector<std::string> more = {};  // arguments besides report_args
  };
  const std::string c1 = "corpus/Lumenar 3.0/C1/";
  test::write_file(work() + "/stop.txt", "de\r\na\r\n");
  const Case cases[] = {
      {c1 + "CST/Cluster1.xml", "-o: '" + c1 + "CST/Cluster1.xml' lies inside the 'CST' folder"},
      {c1 + "Sumarios/page.html", "-o: '" + c1 + "Sumarios/page.html' lies inside the 'Sumarios'"},
      {"operatorsv.xml", "-o: 'operatorsv.xml' is 'operatorsv.xml', which the report reads"},
      {"runs/general/C1/resCluster1v1._TC0.30.txt",
       "-o: 'runs/general/C1/resCluster1v1._TC0.30.txt' is "
       "'runs/general/C1/resCluster1v1._TC0.30.txt', which the report reads"},
      {"runs/../runs/contexto/C2/Explicacao.json",
       "-o: 'runs/../runs/contexto/C2/Explicacao.json' is 'runs/contexto/C2/Explicacao.json', "
       "which the report reads"},
      {"runs/general/run.json",
       "-o: 'runs/general/run.json' is 'runs/general/run.json', which the report reads"},
      {"stop.txt",
       "-o: 'stop.txt' is 'stop.txt', which the report reads",
       {"--stopwords", "stop.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string before = test::read_file(work() + "/" + c.output);
    std::vector<std::string> args = report_args(c.output);
    args.insert(args.begin(), c.more.begin(), c.more.end());
    test::RunResult r = report(args);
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
  // Both programs must give the same text; what differs is the program's name, put in front below.
  const std::string says = "error: '" + journal +
                           "': the run that wrote this folder was interrupted before its files "
                           "were all in place; run tessela-batch on it again first\n";
  test::RunResult r = report(report_args("unfinished.html"));
  test::RunResult scored = test::run_program(
      "tessela-eval", {"--first", "1", "--last", "4", "--run", "runs/contexto"}, "", work());
  // The journal goes as soon as both programs have run and before the first check, so the shared
  // run is whole again for the other tests even if this one fails.
  std::remove((work() + "/" + journal).c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-report: " + says);
  EXPECT_FALSE(test::exists(work() + "/unfinished.html"));
  EXPECT_EQ(scored.status, 1);
  // No scores at all, not even those of the clusters whose folders hold no journal.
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
      {{"--clusters", "3,1-", "-o", "x.html"},
       2,
       "--clusters: \"1-\" is neither a cluster number nor a range N-M of them"},
      {{"--clusters", "4-2", "-o", "x.html"}, 2, "--clusters: \"4-2\" runs backwards"},
      {{"--clusters", "", "-o", "x.html"}, 2, "--clusters: the list of clusters is empty"},
      {{"--clusters", "1", "--all", "-o", "x.html"},
       2,
       "--clusters and --all are two ways of naming clusters: give one"},
      {{"--clusters", "1-2000000", "-o", "x.html"}, 2, "names more than 1000000 clusters"},
      {{"--first", "1", "--drawing", "dot", "-o", "x.html"},
       2,
       "--drawing: \"dot\" is none of arcs, graphviz"},
      {{"--first", "1", "--measures", "rouge3", "-o", "x.html"},
       2,
       "--measures: \"rouge3\" is none of rouge1, rouge2, rougeL, rougeLsum, rougeSU4"},
      {{"--first", "1", "--max-words", "9", "--equal-length", "-o", "x.html"},
       2,
       "--max-words and --equal-length are two length rules"},
      {{"--first", "1", "--baseline", "best", "-o", "x.html"},
       2,
       "--baseline: \"best\" is none of lead, random, oracle"},
      {{"--first", "1", "--stopwords", "none.txt", "-o", "x.html"},
       2,
       "'none.txt': cannot read the stop words"},
  };
  for (const Case& c : cases) {
    test::RunResult r = report(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string& text = c.status == 0 ? r.out : r.err;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // A folder or a file that cannot be read is no bad command line.
    if (c.status == 2 && c.args.front() != "-C" && c.says[0] != '\'') {
      EXPECT_NE(r.err.find("usage: tessela-report"), std::string::npos);
    }
  }
  const std::string version = "tessela-report " + std::string(tessela_version()) + "\n";
  EXPECT_EQ(report({"--version"}).out.substr(0, version.size()), version);
  EXPECT_FALSE(test::exists(work() + "/x.html"));
}

// Whatever the scoring options, the page's figures are those of
// tessela-eval --format csv for the same options: each cluster's F, the
// means and the signature.
TEST_F(ReportDemo, TheFiguresAreTesselaEvalsForTheSameOptions) {
  test::write_file(work() + "/stop.txt", "de\r\na\r\no\r\n");
  const std::vector<std::vector<std::string>> options = {
      {},
      {"--stem", "--stopwords", "stop.txt", "--bootstrap", "200", "--seed", "7"},
      {"--measures", "rouge1,rougeSU4", "--references-combine", "max", "--baseline", "lead",
       "--baseline", "oracle", "--max-words", "40"},
      {"--equal-length", "--baseline", "random", "--references-combine", "mean"},
  };
  for (const std::vector<std::string>& o : options) {
    SCOPED_TRACE(testing::PrintToString(o));
    std::vector<std::string> args = report_args("scored.html");
    args.insert(args.end(), o.begin(), o.end());
    test::RunResult r = report(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> eval_args = {
        "--first",      "1",     "--last",        "4",        "--run",
        "runs/general", "--run", "runs/contexto", "--format", "csv"};
    eval_args.insert(eval_args.end(), o.begin(), o.end());
    test::RunResult eval = test::run_program("tessela-eval", eval_args, "", work());
    ASSERT_EQ(eval.status, 0) << eval.err;
    const std::string page = test::read_file(work() + "/scored.html");
    const size_t rows = count_of(eval.out, "\n") - 1;
    const size_t differences = count_of(eval.out, ",difference,");
    EXPECT_EQ(expect_figures_of(eval.out, page), rows - differences);
  }
}

TEST_F(ReportDemo, ASelectionOfClustersIsAPageOfThoseAlone) {
  std::vector<std::string> args = {"--clusters", "4,1-2,2",       "--run", "runs/general",
                                   "--run",      "runs/contexto", "-o",    "some.html"};
  test::RunResult r = report(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = test::read_file(work() + "/some.html");
  EXPECT_EQ(clusters_of(page), (std::vector<int>{1, 2, 4}));
  EXPECT_NE(page.find("<title>Tessela report: clusters 1, 2 and 4</title>"), std::string::npos);
  EXPECT_NE(page.find("Means over 3 scored clusters"), std::string::npos);
  // tessela-eval takes the same selection, and gives the same figures.
  test::RunResult eval = test::run_program("tessela-eval",
                                           {"--clusters", "4,1-2,2", "--run", "runs/general",
                                            "--run", "runs/contexto", "--format", "csv"},
                                           "", work());
  ASSERT_EQ(eval.status, 0) << eval.err;
  EXPECT_EQ(count_of(eval.out, "general,3,"), 0u);
  EXPECT_EQ(expect_figures_of(eval.out, page), 2u * (3 + 1) * 3);
}

// --- The page in a browser -------------------------------------------------

std::string find_chromium() {
  // The folders of PATH are tried in order, then one fixed place. If none has an executable
  // chromium the result is empty, which render takes as a reason not to run.
  if (const char* path = std::getenv("PATH")) {
    for (const std::string& dir : split(path, ':')) {
      if (!dir.empty() && ::access((dir + "/chromium").c_str(), X_OK) == 0)
        return dir + "/chromium";
    }
  }
  return ::access("/usr/bin/chromium", X_OK) == 0 ? "/usr/bin/chromium" : "";
}

// status stays -1 when the command could not be started or did not end by exiting, so it cannot be
// mistaken for success.
struct Browser {
  int status = -1;
  std::string out, err;
};

// Chromium, headless and cut off from every service, in a profile of its
// own; extra are the arguments of what to do.
Browser chromium(const std::string& binary, const std::string& extra, const std::string& page) {
  // The profile and both outputs lie in a folder of this call's own, so one call takes nothing
  // over from another. The outputs are read into the result before the function returns.
  test::TempDir io(false);
  // timeout ends a browser that hangs, and its nonzero status then reaches the caller. extra goes
  // in unquoted because it can hold several arguments, so a caller must quote any path inside it.
  // As root the sandbox is switched off, since Chromium refuses to start with it there.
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
  // std::system returns a wait status and not an exit code; WEXITSTATUS has a meaning only if the
  // command exited.
  if (raw != -1 && WIFEXITED(raw)) b.status = WEXITSTATUS(raw);
  b.out = test::read_file(io.path() + "/out");
  b.err = test::read_file(io.path() + "/err");
  return b;
}

std::string last_lines(const std::string& text, size_t n) {
  std::vector<std::string> lines = split(text, '\n');
  std::string out;
  // The comparison comes before the subtraction because the sizes are unsigned: with 3 lines and n
  // = 8 the difference would wrap to a huge number.
  for (size_t k = lines.size() > n ? lines.size() - n : 0; k < lines.size(); ++k) {
    out += lines[k] + "\n";
  }
  return out;
}

// What the page shows at 1400 pixels, measured in the page itself by a
// script added to a copy of it: whether it opens at the experiment, every
// cluster closed; then, every cluster opened, each graph's width against
// its box's and the documents of its drawing in the order drawn; and the
// requests it made. Its lines are read back from the DOM.
constexpr char kProbe[] = R"js(<script>
(function () {
  var lines = [];
  var clusters = document.querySelectorAll('details.cluster');
  var closed = Array.prototype.filter.call(clusters, function (d) { return !d.open; }).length;
  var overview = document.getElementById('overview').getBoundingClientRect();
  lines.push('start ' + window.scrollY + ' ' + Math.round(overview.top) + ' ' + window.innerHeight +
             ' ' + clusters.length + ' ' + closed);
  Array.prototype.forEach.call(clusters, function (d) { d.open = true; });
  Array.prototype.forEach.call(document.querySelectorAll('figure.cst-graph'), function (f) {
    var box = f.querySelector('.graph-box');
    var svg = box.querySelector('svg');
    var documents = Array.prototype.map.call(svg.querySelectorAll('g.document'), function (g) {
      return g.getAttribute('data-document') + ':' + Math.round(g.getBoundingClientRect().top);
    });
    lines.push('graph ' + f.getAttribute('data-cluster') + ' ' +
               Math.ceil(svg.getBoundingClientRect().width) + ' ' + box.clientWidth + ' ' +
               box.scrollWidth + ' ' + svg.querySelectorAll('.node').length + ' ' +
               documents.join(','));
  });
  lines.push('requests ' + performance.getEntriesByType('resource').length);
  var out = document.createElement('pre');
  out.id = 'probe';
  out.textContent = lines.join('\n');
  document.body.appendChild(out);
})();
</script>)js";

// The probe's lines as values. scroll and overview_top start at -1 so that a page that was not
// read does not look like one that opened at its top.
struct Shown {
  bool read = false;
  int scroll = -1, overview_top = -1, screen = 0;
  size_t clusters = 0, closed = 0, requests = 0;
  struct Graph {
    // width is that of the drawing, box the visible inner width of its container and scroll_width
    // the width of the container's content. Content wider than the box is what a reader would have
    // to scroll to.
    int cluster = 0, width = 0, box = 0, scroll_width = 0;
    size_t nodes = 0;
    std::vector<std::pair<int, int>> documents;  // number, top, in the order drawn
  };
  std::vector<Graph> graphs;
};

Shown read_probe(const std::string& dom) {
  Shown shown;
  const size_t at = dom.find("<pre id=\"probe\">");
  // The DOM also contains the probe's source, but that creates the element by script and never
  // spells out this tag, so the search finds the output.
  if (at == std::string::npos) return shown;
  const size_t start = at + std::string("<pre id=\"probe\">").size();
  const std::string text = dom.substr(start, dom.find("</pre>", start) - start);
  for (const std::string& line : split(text, '\n')) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "start") {
      in >> shown.scroll >> shown.overview_top >> shown.screen >> shown.clusters >> shown.closed;
    } else if (what == "graph") {
      Shown::Graph g;
      // The documents come as one word without spaces, such as 1:120,2:340. If a drawing has none,
      // the word is missing, the string stays empty and so does the list.
      std::string documents;
      in >> g.cluster >> g.width >> g.box >> g.scroll_width >> g.nodes >> documents;
      for (const std::string& d : split(documents, ',')) {
        const size_t colon = d.find(':');
        if (colon != std::string::npos) {
          g.documents.emplace_back(std::stoi(d.substr(0, colon)), std::stoi(d.substr(colon + 1)));
        }
      }
      shown.graphs.push_back(g);
    } else if (what == "requests") {
      in >> shown.requests;
      // This is the last line the probe writes, so read is true only if its output arrived to the
      // end.
      shown.read = true;
    }
  }
  return shown;
}

// The page in Chromium at 1400 pixels: its DOM with the probe's lines, and
// what went to the console. Skips the test when Chromium cannot start.
struct Rendered {
  // False when there is no browser or it could not start. It says nothing about the page, so
  // callers skip on false and check shown and console on true.
  bool ran = false;
  std::string dom;
  Shown shown;
  std::vector<std::string> console;
};

Rendered render(const std::string& page) {
  Rendered r;
  const std::string binary = find_chromium();
  if (binary.empty()) return r;
  std::string html = test::read_file(page);
  // Before the closing body tag the probe runs after the elements ahead of it have been parsed,
  // including the clusters and graphs it measures. A page without that tag makes insert throw
  // std::out_of_range.
  html.insert(html.rfind("</body>"), kProbe);
  // The probe goes into a copy, so the page itself stays as the report wrote it.
  const std::string probed = page + ".probed.html";
  test::write_file(probed, html);
  Browser dump = chromium(binary, "--window-size=1400,900 --dump-dom", probed);
  std::remove(probed.c_str());
  // A failed start, or a timeout, is taken as a property of the machine and ends in a skipped
  // test. The last lines of stderr are printed so that the reason can be seen.
  if (dump.status != 0 || dump.out.find("<html") == std::string::npos) {
    std::printf("Chromium cannot start here (exit status %d):\n%s", dump.status,
                last_lines(dump.err, 8).c_str());
    return r;
  }
  r.ran = true;
  r.dom = dump.out;
  r.shown = read_probe(dump.out);
  for (const std::string& line : split(dump.err, '\n')) {
    // The logging option in chromium() sends console messages to stderr among the browser's own;
    // this marker tells them apart.
    if (line.find(":CONSOLE") != std::string::npos) r.console.push_back(line);
  }
  return r;
}

// Everything the page must be in a browser, whatever the experiment.
void expect_shown_well(const Rendered& r, size_t clusters) {
  const Shown& s = r.shown;
  // An ASSERT here leaves this function but not the test that called it, which goes on with its
  // own checks.
  ASSERT_TRUE(s.read) << "the probe's lines are missing";
  // Comparing with an empty list, and not just testing for emptiness, prints the console lines
  // when there are any.
  EXPECT_EQ(r.console, std::vector<std::string>());
  // The probe counts the resources the page loaded; none means that it carries all it needs in
  // itself.
  EXPECT_EQ(s.requests, 0u);
  // It opens at the experiment, every cluster closed.
  EXPECT_EQ(s.scroll, 0);
  EXPECT_GE(s.overview_top, 0);
  // The overview has to start in the top third of the window: above 300 if the inner height is
  // 900.
  EXPECT_LT(s.overview_top, s.screen / 3);
  EXPECT_EQ(s.clusters, clusters);
  EXPECT_EQ(s.closed, clusters);
  // The page's own script ran.
  EXPECT_NE(r.dom.find("title=\"Sort by this column\""), std::string::npos);
  // Each graph within its box, its documents in numeric order from the top.
  ASSERT_EQ(s.graphs.size(), clusters);
  for (const Shown::Graph& g : s.graphs) {
    SCOPED_TRACE("cluster " + std::to_string(g.cluster));
    // Guards the two checks below, which a box and a drawing of width 0 would pass without showing
    // anything.
    EXPECT_GT(g.box, 1000);
    EXPECT_LE(g.width, g.box);
    EXPECT_LE(g.scroll_width, g.box);
    ASSERT_FALSE(g.documents.empty());
    // Compares neighbours in the order drawn: the document numbers must rise, and so must their
    // tops, since a larger top is further down. A single document passes.
    for (size_t k = 1; k < g.documents.size(); ++k) {
      EXPECT_LT(g.documents[k - 1].first, g.documents[k].first);
      EXPECT_LT(g.documents[k - 1].second, g.documents[k].second);
    }
  }
}

TEST_F(ReportDemo, ChromiumShowsEveryGraphWholeAndTheScoresOfTesselaEval) {
  ASSERT_EQ(report(report_args("shown.html")).status, 0);
  const std::string page = work() + "/shown.html";
  const Rendered r = render(page);
  if (!r.ran) GTEST_SKIP() << "no Chromium that can start here";
  expect_shown_well(r, kClusters);
  // One graph per cluster, with every sentence of the cluster's graph.
  for (const Shown::Graph& g : r.shown.graphs) {
    EXPECT_EQ(g.nodes, graph_nodes(g.cluster)) << g.cluster;
    EXPECT_GT(g.nodes, 20u);
  }
  // The tables as the browser holds them, script run: tessela-eval's.
  test::RunResult eval = test::run_program("tessela-eval",
                                           {"--first", "1", "--last", "4", "--run", "runs/general",
                                            "--run", "runs/contexto", "--format", "csv"},
                                           "", work());
  ASSERT_EQ(eval.status, 0) << eval.err;
  EXPECT_EQ(expect_figures_of(eval.out, r.dom), 2u * (kClusters + 1) * 3);
  // What it looks like: kept beside the build, not in the sources.
  const std::string shot = std::string(TESSELA_BINARY_DIR) + "/report-demo.png";
  std::remove(shot.c_str());
  Browser picture = chromium(
      find_chromium(), "--screenshot=" + shell_quoted(shot) + " --window-size=1400,1800", page);
  EXPECT_EQ(picture.status, 0) << last_lines(picture.err, 8);
  EXPECT_TRUE(test::exists(shot));
}

// --- An experiment of the size of a real one --------------------------------

constexpr int kLargeClusters = 50;
// Each name serves as run folder and label, and all but General also as the value of --operator.
const std::vector<std::string> kOperators = {"General", "Contexto", "Contradicao", "Autoria",
                                             "Evolucao_Temporal"};

// 50 generated clusters of about 40 sentences and 50 relations each (2 to
// 5 documents of 7 to 21 sentences, 25 to 75 relations, two human
// summaries), run by tessela-batch with each of the demo's five
// preferences; made once.
class ReportLarge : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new test::TempDir(false);
    const std::string command =
        "python3 '" + std::string(TESSELA_SOURCE_DIR) + "/scripts/gen-corpus' '" + work_->path() +
        "' --clusters " + std::to_string(kLargeClusters) +
        " --docs 5 --sentences 14 --relations 50 --varied --references 2 --seed 3 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    test::write_file(work_->path() + "/operatorsv.xml",
                     test::read_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml"));
    for (const std::string& op : kOperators) {
      std::vector<std::string> args = {"--all",      "--explain", "--output",
                                       "runs/" + op, "--label",   op};
      if (op != "General") args.insert(args.end(), {"--operator", op});
      test::RunResult r = test::run_program("tessela-batch", args, "", work_->path());
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  static const std::string& work() { return work_->path(); }

  // The five runs, the lead baseline, stems.
  static std::vector<std::string> scoring_args() {
    // Both programs get this same list and each test adds just the output options, so the figures
    // compared come from the same scoring.
    std::vector<std::string> args = {"--all", "--stem", "--baseline", "lead"};
    for (const std::string& op : kOperators) args.insert(args.end(), {"--run", "runs/" + op});
    return args;
  }

  static test::TempDir* work_;
};

test::TempDir* ReportLarge::work_ = nullptr;

TEST_F(ReportLarge, APageUnder2MBWithTheFiguresOfTesselaEval) {
  std::vector<std::string> args = scoring_args();
  args.insert(args.end(), {"-o", "report.html"});
  test::RunResult r = test::run_program("tessela-report", args, "", work());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = test::read_file(work() + "/report.html");
  // The bound is in bytes, for a page with 50 clusters, their graphs and the scores of six
  // systems.
  EXPECT_LT(page.size(), 2000000u);
  EXPECT_EQ(clusters_of(page).size(), static_cast<size_t>(kLargeClusters));
  std::vector<std::string> eval_args = scoring_args();
  eval_args.insert(eval_args.end(), {"--format", "csv"});
  test::RunResult eval = test::run_program("tessela-eval", eval_args, "", work());
  ASSERT_EQ(eval.status, 0) << eval.err;
  // Six systems, 50 clusters and their means, three measures.
  EXPECT_EQ(expect_figures_of(eval.out, page), 6u * (kLargeClusters + 1) * 3);
}

TEST_F(ReportLarge, ChromiumShowsItAtTheExperimentEveryGraphWholeAndInOrder) {
  std::vector<std::string> args = scoring_args();
  args.insert(args.end(), {"-o", "shown.html"});
  ASSERT_EQ(test::run_program("tessela-report", args, "", work()).status, 0);
  const Rendered r = render(work() + "/shown.html");
  if (!r.ran) GTEST_SKIP() << "no Chromium that can start here";
  expect_shown_well(r, kLargeClusters);
  // The densest clusters too: every sentence drawn.
  size_t most = 0;
  // The graphs are not compared with the corpus here as they are for the demo; the largest one has
  // to exceed a bound well above the average of about 40 sentences, so a limit that cut off the
  // drawings near that size would be noticed.
  for (const Shown::Graph& g : r.shown.graphs) most = std::max(most, g.nodes);
  EXPECT_GT(most, 55u);
  std::vector<std::string> eval_args = scoring_args();
  eval_args.insert(eval_args.end(), {"--format", "csv"});
  test::RunResult eval = test::run_program("tessela-eval", eval_args, "", work());
  ASSERT_EQ(eval.status, 0) << eval.err;
  // Five runs and the lead baseline, 50 clusters and their mean, three measures: 6 * 51 * 3 = 918
  // figures, read from the DOM.
  EXPECT_EQ(expect_figures_of(eval.out, r.dom), 6u * (kLargeClusters + 1) * 3);
}

}  // namespace
