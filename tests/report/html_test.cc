// The page of a small experiment made by hand: text escaped and in UTF-8,
// nothing fetched from elsewhere, every link landing on an anchor, the
// experiment first and every cluster closed, the table of every cluster's
// F with the best of each row, and the marks of what is missing.
#include "report/html.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "corpus/run_record.h"
#include "evaluation/scoring.h"
#include "report/markup.h"
#include "test_util.h"

namespace {

using namespace tessela;

// Windows-1252: "Ação & <b>"itálico"</b> 'ok'" with curly quotes (0x93
// and 0x94) around "itálico".
constexpr char kSentence[] = "A\xE7\xE3o & <b>\x93it\xE1lico\x94</b> 'ok'";
constexpr char kSentenceInPage[] =
    "A\xC3\xA7\xC3\xA3o &amp; &lt;b&gt;\xE2\x80\x9Cit\xC3\xA1lico\xE2\x80\x9D&lt;/b&gt; "
    "&#39;ok&#39;";

TaggedSentence sentence(int d, int s, const char* text,
                        std::vector<TaggedSentence::Note> notes = {}) {
  TaggedSentence t;
  t.ref = {d, s};
  t.tag_line = "<S" + std::to_string(s) + "_D" + std::to_string(d) + ">";
  t.text = text;
  t.notes = std::move(notes);
  return t;
}

Scores scores(double base) {
  Scores s;
  for (size_t m = 0; m < s.size(); ++m) s[m] = {base + 0.1 * m, base + 0.05, base + 0.01};
  return s;
}

System run(const std::string& name) {
  System s;
  s.name = s.folder = name;
  return s;
}

// Two systems over clusters 1 and 2, the first one recorded, and a lead
// baseline. Cluster 1 is whole; cluster 2 lacks the second system's
// summary and the first one's explanation.
Experiment small_experiment() {
  Experiment e;
  e.first = 1;
  e.last = 2;
  e.rate = 0.3f;
  e.systems = {run("runs/\"a\"&b"), run("runs/b\xE9")};  // the second is no UTF-8
  RunRecord record;
  record.version = "1.1.0";
  record.command_line = {"tessela-batch", "--first", "1",  "--operator",
                         "Contexto",      "--label", "a b"};
  record.operators = {"Contexto"};
  record.first = 1;
  record.last = 2;
  record.operator_file = "operatorsv.xml";
  record.operator_file_sha256 = "2510dd1f6ac9bbf0caafb0600ce5d63f55e29dce310195d93e835781e1215443";
  e.systems[0].record = record;
  ClusterView c1;
  c1.cluster = 1;
  c1.graph_loaded = true;
  c1.nodes = 2;
  c1.relations = 1;
  c1.types = {{"Overlap", 1}};
  c1.picture.sentences = {{2, 1, "Outra frase.", {SentenceMark::kInSummary}},
                          {1, 1, kSentence, {SentenceMark::kInSummary, SentenceMark::kRemoved}}};
  c1.picture.relations = {{1, 0, "Overlap", false}};
  c1.references = {{"corpus/C1/Sumarios/Sum <1>.txt", {"A primeira frase.", "E a segunda."}}};
  RunCluster r0;
  r0.folder = "runs/a/C1";
  r0.summary_read = r0.explanation_read = true;
  r0.summary = {sentence(1, 1, kSentence, {{{2, 1}, "Overlap"}}),
                sentence(2, 1, "Outra frase.", {{{1, 1}, "Overlap"}, {{3, 9}, "Elaboration"}})};
  r0.ranking.initial = {{"D1_S1", false, false}, {"D2_S1", false, false}, {"D3_S1", false, false}};
  r0.ranking.final_ranking = {
      {"D2_S1", false, true}, {"D1_S1", false, true}, {"D3_S1", true, false}};
  r0.ranking.window_end = 3;
  RunCluster r1 = r0;
  r1.folder = "runs/b/C1";
  c1.runs = {r0, r1, RunCluster()};
  c1.scores = ClusterScores{1,
                            2,
                            {scores(0.4), scores(0.3), scores(0.4)},
                            {60, 58, 60},
                            {{}, {}, {{2, 1, "Outra frase."}, {1, 1, "A <prim>"}}},
                            {{}, {"Mais <uma> frase."}, {}}};
  ClusterView c2;
  c2.cluster = 2;
  c2.graph_loaded = false;
  RunCluster r2;
  r2.folder = "runs/a/C2";
  r2.summary_read = true;
  r2.summary = {sentence(1, 4, "Frase <4>.")};
  r2.record_path = "runs/a/C2/Explicacao.json";
  RunCluster r3;
  r3.folder = "runs/b/C2";
  r3.record_path = "runs/b/C2/Explicacao.json";
  c2.runs = {r2, r3, RunCluster()};
  c2.problems = {
      {Severity::kError, "", 0, "'runs/b/C2/resCluster2_TC 0.30.txt': cannot read <it>", false}};
  System lead;
  lead.name = "lead";
  lead.baseline = Baseline::kLead;
  e.systems.push_back(lead);
  e.clusters = {c1, c2};
  e.evaluation.clusters = {*c1.scores};
  e.evaluation.left_out = {2};
  e.evaluation.systems = e.systems;
  e.evaluation.settings.resamples = 10;
  e.statistics = summarize(e.evaluation);
  return e;
}

std::string page() { return report_page(small_experiment(), "tessela-report <1.1.0>"); }

// What follows each prefix up to the next quote.
std::vector<std::string> after_each(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    const size_t start = at + prefix.size();
    found.push_back(text.substr(start, text.find_first_of("\"'", start) - start));
  }
  return found;
}

bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// A cluster's view: its <details> element.
std::string section(const std::string& html, int cluster) {
  const std::string start =
      "<details class=\"cluster\" data-cluster=\"" + std::to_string(cluster) + "\"";
  size_t at = html.find(start);
  if (at == std::string::npos) return "";
  return html.substr(at, html.find("</details>", at) - at);
}

// The element that starts with start, up to the end tag end.
std::string element(const std::string& html, const std::string& start, const std::string& end) {
  size_t at = html.find(start);
  if (at == std::string::npos) return "";
  return html.substr(at, html.find(end, at) + end.size() - at);
}

TEST(Html, TextIsEscapedUtf8) {
  const std::string html = page();
  EXPECT_TRUE(valid_utf8(html));
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find(kSentenceInPage), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("runs/&quot;a&quot;&amp;b"), std::string::npos);
  // A name that is no UTF-8 is read as Windows-1252.
  EXPECT_NE(html.find("runs/b\xC3\xA9"), std::string::npos);
  EXPECT_NE(html.find("Frase &lt;4&gt;."), std::string::npos);
  EXPECT_NE(html.find("cannot read &lt;it&gt;"), std::string::npos);
  EXPECT_NE(html.find("Made by tessela-report &lt;1.1.0&gt;."), std::string::npos);
}

TEST(Html, NothingIsFetchedFromElsewhere) {
  const std::string html = page();
  for (const char* outside : {"src=\"http", "src=\"//", "href=\"http", "<link", "@import",
                              "url(http", "<iframe", "<img"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  // Only the namespaces of SVG name an address, and nothing loads them.
  for (const char* scheme : {"http://", "https://"}) {
    for (const std::string& address : after_each(html, scheme)) {
      EXPECT_EQ(scheme + address, "http://www.w3.org/2000/svg");
    }
  }
}

// The build embeds the tree's own files, byte for byte and as they are now.
TEST(Html, StylesAndScriptAreTheFilesOfTheTree) {
  const std::string html = page();
  const std::string folder = std::string(TESSELA_SOURCE_DIR) + "/src/report/";
  const std::string style =
      test::read_file(folder + "page.css") + test::read_file(folder + "arcs.css");
  const std::string script = test::read_file(folder + "page.js");
  ASSERT_EQ(style.find("<missing>"), std::string::npos);
  ASSERT_NE(script, "<missing>");
  EXPECT_NE(html.find("<style>\n" + style + ".arcs .t0 path {"), std::string::npos);
  EXPECT_NE(html.find("<script>\n" + script + "</script>\n</body>"), std::string::npos);
}

TEST(Html, EveryIdOnceAndEveryLinkLandsOnOne) {
  const std::string html = page();
  std::map<std::string, int> ids;
  for (const std::string& id : after_each(html, " id=\"")) ++ids[id];
  for (const auto& [name, n] : ids) EXPECT_EQ(n, 1) << name;
  std::set<std::string> targets;
  for (const std::string& target : after_each(html, "href=\"#")) targets.insert(target);
  for (const std::string& t : targets) EXPECT_EQ(ids.count(t), 1u) << t;
  // The relation notes link the two sentences of each summary both ways;
  // a partner outside the summary (D3_S9) is named without a link.
  for (const char* t : {"c1-r0-D1_S1", "c1-r0-D2_S1", "c1-r1-D1_S1", "c1-r1-D2_S1", "c1", "c2",
                        "c1-g-D1_S1", "c1-g-D2_S1", "overview", "systems", "signature",
                        "per-cluster-rouge1", "per-cluster-rougeLsum"}) {
    EXPECT_TRUE(ids.count(t)) << t;
  }
  EXPECT_TRUE(targets.count("c1-r0-D2_S1"));
  EXPECT_TRUE(targets.count("c1-r1-D1_S1"));
  EXPECT_EQ(html.find("#c1-r0-D3_S9"), std::string::npos);
  EXPECT_NE(section(html, 1).find("Elaboration with D3_S9"), std::string::npos);
}

TEST(Html, WhatIsMissingIsSaidWhereItWouldBe) {
  const std::string html = page();
  const std::string c1 = section(html, 1), c2 = section(html, 2);
  EXPECT_EQ(c1.find("incomplete"), std::string::npos);
  EXPECT_NE(c2.find("<span class=\"badge\">incomplete</span>"), std::string::npos);
  EXPECT_NE(html.find("1 cluster incomplete"), std::string::npos);
  EXPECT_NE(c2.find("error: &#39;runs/b/C2/resCluster2_TC 0.30.txt&#39;"), std::string::npos);
  EXPECT_NE(c2.find("No graph"), std::string::npos);
  EXPECT_NE(c2.find("No summary"), std::string::npos);
  EXPECT_NE(c2.find("No scores"), std::string::npos);
  EXPECT_NE(c2.find("No explanation"), std::string::npos);
  EXPECT_NE(c2.find("None could be read"), std::string::npos);  // no human summary
  // Cluster 1 has everything: the graph, the rankings of both runs, the
  // scores, the human summary.
  EXPECT_NE(c1.find("class=\"cst-graph\""), std::string::npos);
  EXPECT_NE(c1.find("id=\"c1-rouge\""), std::string::npos);
  EXPECT_NE(c1.find("<table class=\"ranks\">"), std::string::npos);
  EXPECT_NE(c1.find("<h5>Sum &lt;1&gt;.txt</h5>\n<p>A primeira frase.</p>\n<p>E a segunda.</p>"),
            std::string::npos);
  // What --fill added to the second run's summary, as scored.
  EXPECT_NE(c1.find("(--fill):</p>\n<ol class=\"summary filled\" lang=\"pt\">\n"
                    "<li><span>Mais &lt;uma&gt; frase.</span></li>"),
            std::string::npos);
  // The baseline's sentences, as scored, the cut one as cut.
  EXPECT_NE(c1.find("<li><span class=\"sentence\">D2_S1</span><span>Outra frase.</span></li>\n"
                    "<li><span class=\"sentence\">D1_S1</span><span>A &lt;prim&gt;</span></li>"),
            std::string::npos)
      << c1;
  EXPECT_NE(html.find("left out, a file they need being missing or a reference without words: 2"),
            std::string::npos);
}

TEST(Html, RougeTablesHoldTheScoresWithFourDecimals) {
  const std::string c1 = section(page(), 1);
  // Recall, precision and F of ROUGE-1, ROUGE-2 and ROUGE-Lsum (measures 0,
  // 1 and 3) of the second system: 0.3 + 0.1 m, 0.35, 0.31.
  EXPECT_NE(c1.find("<td>0.3000</td><td>0.3500</td><td>0.3100</td>"
                    "<td>0.4000</td><td>0.3500</td><td>0.3100</td>"
                    "<td>0.6000</td><td>0.3500</td><td>0.3100</td><td>58</td></tr>"),
            std::string::npos)
      << c1;
}

// One scored cluster: its "interval" is the one value, so none is drawn
// or given; two give intervals again.
TEST(Html, TheMeanOfOneClusterHasNoInterval) {
  Experiment e = small_experiment();
  std::string html = report_page(e, "tessela-report");
  const std::string means = element(html, "<table id=\"means\"", "</table>");
  EXPECT_NE(means.find("one cluster: no interval"), std::string::npos) << means;
  EXPECT_NE(html.find("in the one cluster scored: no interval"), std::string::npos);
  EXPECT_EQ(html.find("stroke-width=\"1.3\""), std::string::npos) << "an error bar";
  ClusterScores other = e.evaluation.clusters[0];
  other.cluster = 2;
  for (Scores& s : other.systems) s[0].f += 0.1;
  e.evaluation.clusters.push_back(other);
  e.statistics = summarize(e.evaluation);
  html = report_page(e, "tessela-report");
  EXPECT_EQ(html.find("one cluster: no interval"), std::string::npos);
  EXPECT_NE(html.find("stroke-width=\"1.3\""), std::string::npos);
  EXPECT_NE(html.find("class=\"difference-chart\""), std::string::npos);
}

// The upper bound scores above everyone, and is no row's best: it stands
// apart, last, as the ceiling.
TEST(Html, TheUpperBoundIsTheCeilingNotTheBestOfARow) {
  Experiment e = small_experiment();
  System oracle;
  oracle.name = "oracle";
  oracle.baseline = Baseline::kOracle;
  e.systems.insert(e.systems.begin() + 2, oracle);
  for (ClusterView& c : e.clusters) {
    c.runs.insert(c.runs.begin() + 2, RunCluster());
    if (!c.scores) continue;
    c.scores->systems.insert(c.scores->systems.begin() + 2, scores(0.9));
    c.scores->words.insert(c.scores->words.begin() + 2, 60);
    c.scores->taken.insert(c.scores->taken.begin() + 2, {{1, 1, "A frase."}});
  }
  e.evaluation.clusters = {*e.clusters[0].scores};
  e.evaluation.systems = e.systems;
  e.statistics = summarize(e.evaluation);
  const std::string html = report_page(e, "tessela-report");
  const std::string table = element(html, "<table id=\"per-cluster-rouge1\"", "</table>");
  const std::string best = "<td class=\"best\" title=\"the best of the row\">0.4100</td>";
  EXPECT_NE(table.find("<td>1</td>" + best + "<td>0.3100</td>" + best +
                       "<td class=\"ceiling\" title=\"the upper bound: no contender\">0.9100</td>"
                       "</tr>"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("oracle <span class=\"hint\">(ceiling)</span></th></tr></thead>"),
            std::string::npos);
  EXPECT_NE(html.find("best ROUGE-1 F: runs/&quot;a&quot;&amp;b 0.4100"), std::string::npos);
}

TEST(Html, GraphvizDrawingsGetTheirOwnIdsAndTheirSizeInPixels) {
  const std::string svg =
      "<svg width=\"6000pt\" height=\"600pt\" viewBox=\"0 0 1 1\"><g id=\"graph0\"><a "
      "href=\"#node1\" fill=\"url(#grad)\"/></g></svg>";
  const std::string out = embedded_graph(svg, "c7-g-");
  // Brought down to its box's width by the page, given back by "Full size".
  EXPECT_EQ(out.rfind("<svg width=\"8000px\" height=\"800px\"", 0), 0u) << out;
  EXPECT_NE(out.find("id=\"c7-g-graph0\""), std::string::npos);
  EXPECT_NE(out.find("href=\"#c7-g-node1\""), std::string::npos);
  EXPECT_NE(out.find("url(#c7-g-grad)"), std::string::npos);
  // In the page, the drawing of Graphviz takes the place of the report's own.
  Experiment e = small_experiment();
  e.graphviz = true;
  e.clusters[0].svg = svg;
  const std::string c1 = section(report_page(e, "tessela-report"), 1);
  EXPECT_NE(c1.find("id=\"c1-g-graph0\""), std::string::npos);
  EXPECT_EQ(c1.find("class=\"arcs\""), std::string::npos);
  EXPECT_NE(c1.find("Laid out by Graphviz"), std::string::npos);
}

// The page opens at the experiment: every cluster is closed until it is
// clicked, and the first screen tells each system, how it was made, the
// signature and the scores.
TEST(Html, TheExperimentComesFirstAndEveryClusterIsClosed) {
  const std::string html = page();
  const size_t overview = html.find("<section id=\"overview\">");
  const size_t first_cluster = html.find("<details class=\"cluster\"");
  ASSERT_NE(overview, std::string::npos);
  ASSERT_NE(first_cluster, std::string::npos);
  EXPECT_LT(overview, first_cluster);
  EXPECT_EQ(html.find("<details open"), std::string::npos);
  EXPECT_EQ(html.find(" open>"), std::string::npos);
  const std::string systems = element(html, "<table id=\"systems\">", "</table>");
  // The recorded run: its preferences, rate, command line, operator file.
  EXPECT_NE(systems.find("preferences <strong>Contexto</strong>, then Redundancy; rate 0.3"),
            std::string::npos)
      << systems;
  EXPECT_NE(systems.find("tessela-batch --first 1 --operator Contexto --label &#39;a b&#39;"),
            std::string::npos);
  EXPECT_NE(systems.find("operatorsv.xml 2510dd1f6ac9"), std::string::npos);
  // The one without a record, and the baseline.
  EXPECT_NE(systems.find("it has no run.json"), std::string::npos);
  EXPECT_NE(systems.find("the first sentence of each document"), std::string::npos);
  // Mean words, as tessela-eval counts them.
  EXPECT_NE(systems.find("<td>60.0</td>"), std::string::npos);
  EXPECT_NE(html.find("<code>" + signature(small_experiment().evaluation.settings) + "</code>"),
            std::string::npos);
}

TEST(Html, EveryClustersFAndTheBestOfEachRow) {
  const std::string html = page();
  const std::string table = element(html, "<table id=\"per-cluster-rouge1\"", "</table>");
  ASSERT_FALSE(table.empty());
  // Cluster 1: F 0.41 for the first system and the baseline, 0.31 for the
  // second: both best cells marked. Cluster 2 has no scores.
  const std::string best = "<td class=\"best\" title=\"the best of the row\">0.4100</td>";
  EXPECT_NE(table.find("<th scope=\"row\"><a href=\"#c1\">1</a></th><td>2</td><td>1</td>" + best +
                       "<td>0.3100</td>" + best + "</tr>"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("<a href=\"#c2\">2</a>"), std::string::npos);
  EXPECT_NE(table.find("not scored"), std::string::npos);
  // One table per measure, with a switch between them.
  for (const char* key : {"rouge1", "rouge2", "rougeLsum"}) {
    EXPECT_NE(html.find("id=\"per-cluster-" + std::string(key) + "\""), std::string::npos) << key;
    EXPECT_NE(html.find("<input type=\"radio\" name=\"f-measure\" id=\"f-" + std::string(key)),
              std::string::npos);
  }
  EXPECT_EQ(html.find("per-cluster-rougeSU4"), std::string::npos);
  // With one measure, one table and no switch.
  Experiment e = small_experiment();
  e.evaluation.settings.measures = {Measure::kRougeSU4};
  const std::string su4 = report_page(e, "tessela-report");
  EXPECT_NE(su4.find("id=\"per-cluster-rougeSU4\""), std::string::npos);
  EXPECT_EQ(su4.find("per-cluster-rouge1"), std::string::npos);
  EXPECT_EQ(su4.find("type=\"radio\""), std::string::npos);
}

TEST(Markup, NamesAreUtf8WhereTheyCanBe) {
  struct Case {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"plain", "plain"},
      {"a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o"},  // UTF-8 stays
      {"a\xE7\xE3o", "a\xC3\xA7\xC3\xA3o"},          // Windows-1252 is read as such
      {"\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // an overlong '/' is no UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // nor a surrogate
      {"a\nb<\x01>", "a?b&lt;?&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_text(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(corpus_text("\xC3\xA7"), "\xC3\x83\xC2\xA7");  // the corpus is Windows-1252 always
}

}  // namespace
