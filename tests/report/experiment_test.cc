// Reading an experiment: the graph drawn from the corpus with the first
// run's summary and removals, each run's files, the scores, and what a
// missing or damaged file costs.
#include "report/experiment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/strings.h"
#include "explain/dot.h"
#include "summary/summary.h"
#include "test_util.h"

namespace {

using namespace tessela;

// Both paths are relative: they resolve against the temporary folder the process works in, which
// is also where tessela-batch is started. Their last parts, "a" and "b", are the names the tests
// expect the systems to get.
constexpr char kRunA[] = "runs/a";
constexpr char kRunB[] = "runs/b";

// The small cluster of tests/fixtures/explain with a reference summary,
// run by tessela-batch twice: without preferences, and with "Contexto".
class SmallExperiment : public testing::Test {
 protected:
  // Runs anew for each test, so a test may damage or remove files without touching another's. The
  // corpus must be in place before the batches, which read it and write their own folders beside
  // it.
  SmallExperiment() {
    test::copy_tree(test::fixture("explain"), dir_.path());
    test::write_file(cluster("Sumarios/ref.txt"),
                     "O rio subiu e alagou a cidade.\r\nA chuva parou na noite.\r\n");
    batch({"--output", kRunA});
    batch({"--operator", "Contexto", "--output", kRunB});
  }

  // A void function of its own because ASSERT_EQ returns without a value, which a constructor does
  // not allow. A failure here ends only this call, but being fatal during construction it keeps
  // the test body from running. The shared flags go onto the copy of args, and limit both runs to
  // cluster 1.
  void batch(std::vector<std::string> args) {
    args.insert(args.end(), {"--first", "1", "--explain", "--graph"});
    test::RunResult r = test::run_program("tessela-batch", args, "", dir_.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }

  static std::string cluster(const std::string& name) { return "corpus/Lumenar 3.0/C1/" + name; }

  // The starting point the tests change: cluster 1 alone, the two runs, no baseline, Graphviz's
  // text asked for. What make_systems says goes to a local Diagnostics, so that a test can still
  // expect diagnostics_ to be empty. EXPECT and not ASSERT, since the function returns a value.
  ExperimentRequest request() const {
    ExperimentRequest r;
    r.root = "corpus/";
    r.first = r.last = 1;
    Diagnostics quiet;
    EXPECT_TRUE(make_systems({kRunA, kRunB}, std::nullopt, {}, quiet, r.systems).ok());
    r.settings.resamples = 10;
    r.graphviz = true;
    return r;
  }

  // Messages pile up in diagnostics_ from one call to the next; a test that must tell readings
  // apart passes its own Diagnostics to the other overload.
  Experiment read() { return read_experiment(request(), tokenizer_, diagnostics_); }
  Experiment read(const ExperimentRequest& r, Diagnostics& d) {
    return read_experiment(r, tokenizer_, d);
  }

  std::vector<std::string> names(const Experiment& e) {
    std::vector<std::string> out;
    for (const System& s : e.systems) out.push_back(s.name);
    return out;
  }

  test::TempDir dir_;  // the process works in it
  Diagnostics diagnostics_;
  Tokenizer tokenizer_;
};

TEST_F(SmallExperiment, GraphIsTheFirstRunsOwnDrawingWithoutItsLegend) {
  Experiment e = read();
  ASSERT_EQ(e.clusters.size(), 1u);
  const ClusterView& c = e.clusters[0];
  EXPECT_EQ(diagnostics_.text(), "");
  EXPECT_TRUE(c.complete());
  ASSERT_TRUE(c.graph_loaded);
  EXPECT_EQ(c.nodes, 5u);
  EXPECT_EQ(c.relations, 4u);
  EXPECT_TRUE(c.marks_summary && c.marks_removals);
  // The summary in bold and the removals in grey, as the run drew them.
  const std::string own = test::read_file(std::string(kRunA) + "/C1/" + kGraphFile);
  // Without this the next comparison could hold for nothing: if the run's file had no legend,
  // taking it out would leave the text as it was.
  ASSERT_NE(own.find("cluster_legend"), std::string::npos);
  EXPECT_EQ(c.dot, without_subgraph(own, "cluster_legend"));
  EXPECT_EQ(c.dot.find("legend"), std::string::npos);
  // Counted types first, in the order of the counts.
  std::vector<std::string> types;
  // Each entry becomes "type count", so one comparison checks names, counts and order. All four
  // counts are 1, adding up to the 4 relations above, so the expected list also fixes the order
  // among equal counts.
  for (const RelationTypeCount& t : c.types)
    types.push_back(t.type + " " + std::to_string(t.relations));
  EXPECT_EQ(types, (std::vector<std::string>{"Elaboration 1", "Overlap 1",
                                             "Historical-background 1", "Follow-up 1"}));
}

TEST_F(SmallExperiment, EachRunsFilesAndScores) {
  Experiment e = read();
  // Named by the labels of their records: their folders' names.
  EXPECT_EQ(names(e), (std::vector<std::string>{"a", "b"}));
  const ClusterView& c = e.clusters[0];
  ASSERT_EQ(c.runs.size(), 2u);
  for (const RunCluster& run : c.runs) {
    EXPECT_TRUE(run.summary_read);
    EXPECT_TRUE(run.explanation_read);
    EXPECT_FALSE(run.summary.empty());
    // One entry for each of the cluster's 5 sentences, whether or not the summary took it.
    EXPECT_EQ(run.ranking.initial.size(), 5u);
  }
  EXPECT_EQ(c.runs[1].folder, "runs/b/C1");
  // The scores are tessela-eval's.
  EvaluationRequest scoring;
  scoring.root = "corpus/";
  scoring.first = scoring.last = 1;
  Diagnostics quiet;
  ASSERT_TRUE(make_systems({kRunA, kRunB}, std::nullopt, {}, quiet, scoring.systems).ok());
  Tokenizer tokenizer;
  // Scored directly, with default settings, while the request asks for 10 resamples. Only the F
  // values of the cluster itself are compared, not the statistics over clusters.
  Evaluation direct = evaluate(scoring, ScoringSettings(), tokenizer, quiet);
  ASSERT_TRUE(c.scores.has_value());
  ASSERT_EQ(direct.clusters.size(), 1u);
  for (size_t k = 0; k < 2; ++k) {
    for (size_t m = 0; m < kDefaultMeasures.size(); ++m) {
      EXPECT_EQ(c.scores->systems[k][m].f, direct.clusters[0].systems[k][m].f);
    }
  }
  ASSERT_EQ(e.statistics.means.size(), 2u);
  // Two systems make one pair, hence one difference.
  EXPECT_EQ(e.statistics.differences.size(), 1u);
}

// The report's own drawing marks, for each run, the sentences of its
// summary and those its preferences removed; Graphviz's text is made only
// when it is asked for.
TEST_F(SmallExperiment, ThePictureMarksEachRunsSummaryAndRemovals) {
  ExperimentRequest req = request();
  req.graphviz = false;
  Experiment e = read(req, diagnostics_);
  const ClusterView& c = e.clusters[0];
  EXPECT_EQ(c.dot, "");
  ASSERT_EQ(c.picture.sentences.size(), c.nodes);
  EXPECT_EQ(c.picture.relations.size(), c.relations);
  // The mark a run left on a sentence. A marks list shorter than the run's index counts as no
  // mark, while a sentence absent from the picture is a failure in itself, so that the kNone
  // returned for it cannot pass unnoticed.
  auto mark = [&c](size_t run, SentenceRef ref) {
    for (const ArcSentence& s : c.picture.sentences) {
      if (s.document == ref.document && s.sentence == ref.sentence) {
        return run < s.marks.size() ? s.marks[run] : SentenceMark::kNone;
      }
    }
    ADD_FAILURE() << sentence_name(ref) << " is not in the picture";
    return SentenceMark::kNone;
  };
  size_t removed = 0;
  for (size_t k = 0; k < c.runs.size(); ++k) {
    ASSERT_FALSE(c.runs[k].summary.empty());
    for (const TaggedSentence& s : c.runs[k].summary) {
      EXPECT_EQ(mark(k, s.ref), SentenceMark::kInSummary) << k << " " << sentence_name(s.ref);
    }
    // The ranking is the second witness to the marks: a removed entry must be marked so, and one
    // neither removed nor in the summary must have no mark. Entries in the summary were checked by
    // the loop above.
    for (const ExplainedRanking::Entry& entry : c.runs[k].ranking.final_ranking) {
      SentenceRef ref;
      ASSERT_TRUE(parse_sentence_name(entry.sentence, ref));
      if (entry.removed) {
        EXPECT_EQ(mark(k, ref), SentenceMark::kRemoved) << entry.sentence;
        ++removed;
      } else if (!entry.in_summary) {
        EXPECT_EQ(mark(k, ref), SentenceMark::kNone) << entry.sentence;
      }
    }
  }
  EXPECT_GT(removed, 0u);  // the fixture's redundancy removes one
}

// The reference was written by the fixture with CRLF line ends; its lines come back without them,
// and the last line end adds no empty line.
TEST_F(SmallExperiment, TheHumanSummariesAreThoseScored) {
  Experiment e = read();
  const ClusterView& c = e.clusters[0];
  ASSERT_EQ(c.references.size(), 1u);
  EXPECT_EQ(c.references[0].path, cluster("Sumarios/ref.txt"));
  EXPECT_EQ(c.references[0].lines, (std::vector<std::string>{"O rio subiu e alagou a cidade.",
                                                             "A chuva parou na noite."}));
  ASSERT_TRUE(c.scores.has_value());
  EXPECT_EQ(c.scores->references, 1u);
}

// Whatever the settings, the scores are those tessela-eval gives for the
// same ones, baselines included; a baseline has no files to read.
TEST_F(SmallExperiment, ScoresAsTesselaEvalDoesForTheSameSettings) {
  ExperimentRequest req = request();
  req.settings.tokens.stem = true;
  req.settings.length = LengthRule::kMaxWords;
  req.settings.max_words = 6;
  req.settings.measures = {Measure::kRouge1, Measure::kRougeSU4};
  req.settings.combine = ReferencesCombine::kMax;
  // The list already holds the two runs from request(). The four names expected below show that
  // this call replaces it instead of adding to it, and that baselines come after the runs in the
  // order given.
  ASSERT_TRUE(make_systems({kRunA, kRunB}, std::nullopt, {Baseline::kLead, Baseline::kOracle},
                           diagnostics_, req.systems)
                  .ok());
  Tokenizer stems;
  // The fixture's tokenizer_ is left with its defaults, so a stemming one is made from the same
  // token settings and handed to both readings; with different tokenizers the scores would not be
  // comparable.
  ASSERT_TRUE(Tokenizer::create(req.settings.tokens, stems).ok());
  Experiment e = read_experiment(req, stems, diagnostics_);
  EXPECT_EQ(diagnostics_.errors(), 0u) << diagnostics_.text();
  EXPECT_EQ(names(e), (std::vector<std::string>{"a", "b", "lead", "oracle"}));
  EvaluationRequest scoring;
  scoring.root = "corpus/";
  scoring.first = scoring.last = 1;
  scoring.systems = req.systems;
  Diagnostics quiet;
  Evaluation direct = evaluate(scoring, req.settings, stems, quiet);
  ASSERT_EQ(direct.clusters.size(), 1u);
  const ClusterView& c = e.clusters[0];
  ASSERT_TRUE(c.scores.has_value());
  EXPECT_EQ(c.scores->words, direct.clusters[0].words);
  for (size_t k = 0; k < 4; ++k) {
    // Scores are indexed by the measure's enum value, not by its place in settings.measures:
    // ROUGE-SU4 is second in the list, but is not looked up at 1 for that reason.
    for (Measure m : req.settings.measures) {
      const size_t i = static_cast<size_t>(m);
      EXPECT_EQ(c.scores->systems[k][i].f, direct.clusters[0].systems[k][i].f) << k;
    }
  }
  // System 2 is the lead baseline, whose text is cut at max_words, here 6.
  EXPECT_EQ(c.scores->words[2], 6);
  EXPECT_EQ(e.evaluation.settings.max_words, 6);
  ASSERT_EQ(c.runs.size(), 4u);
  // A baseline still has its place in runs, so that runs and scores share one index, but with no
  // folder and nothing read: 2 is lead, 3 is oracle.
  EXPECT_EQ(c.runs[2].folder, "");
  EXPECT_FALSE(c.runs[3].summary_read);
  EXPECT_EQ(e.statistics.means.size(), 4u);
}

TEST_F(SmallExperiment, WithoutRunsTheCorpusIsTheOneSystem) {
  // Called directly and not through batch(), which would add --graph. With no --output the run
  // writes into the corpus's own cluster folder, and that is where the empty list of runs below
  // makes the reader look.
  test::RunResult r =
      test::run_program("tessela-batch", {"--first", "1", "--explain"}, "", dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  ExperimentRequest req = request();
  ASSERT_TRUE(make_systems({}, std::nullopt, {}, diagnostics_, req.systems).ok());
  Experiment e = read(req, diagnostics_);
  EXPECT_EQ(names(e), (std::vector<std::string>{"corpus"}));
  EXPECT_EQ(diagnostics_.text(), "");
  EXPECT_EQ(e.clusters[0].runs[0].folder, "corpus/Lumenar 3.0/C1");
  EXPECT_TRUE(e.clusters[0].runs[0].explanation_read);
  EXPECT_TRUE(e.clusters[0].scores.has_value());
}

// One file at a time is removed or damaged, and the table says what that costs. The annotated
// summary, the record and the relations cost no scores; only the plain summary does, since it is
// the text scored. Only the CST file costs the graph.
TEST_F(SmallExperiment, MissingAndDamagedFiles) {
  const std::string annotated = std::string("/C1/") + annotated_summary_name(1, 0.3f);
  const std::string plain = std::string("/C1/") + plain_summary_name(1, 0.3f);
  const std::string record = std::string("/C1/") + kRecordFile;
  struct Case {
    std::string path;
    const char* content;  // nullptr: the file is removed
    std::string error;    // what the messages must hold; empty: no error
    // When false, the cluster must also be listed once in the evaluation's left_out.
    bool scored;
    bool graph;
  } cases[] = {
      {kRunB + annotated, nullptr, "'runs/b" + annotated + "': cannot read the annotated summary",
       true, true},
      {kRunA + plain, nullptr, "'runs/a" + plain + "': cannot read the summary", false, true},
      {kRunA + annotated, "<S1_D1>\r\n", "runs/a" + annotated + ":1: error: the tag line has no",
       true, true},
      {kRunB + record, "nothing to read\r\n",
       "runs/b" + record + ":1: error: not JSON: column 1: not a value", true, true},
      // Made by an earlier version, with Explicacao.txt alone: nothing wrong,
      // only no charts and no greys.
      {kRunA + record, nullptr, "", true, true},
      {cluster("CST/Cluster1.xml"), nullptr, "Cluster1.xml", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string saved = test::read_file(c.path);
    std::remove(c.path.c_str());
    if (c.content) test::write_file(c.path, c.content);
    Diagnostics diagnostics;
    Experiment e = read(request(), diagnostics);
    // Put back as soon as the reading is done, before the expectations, so that the next case
    // starts from a whole tree. The experiment is already in memory and does not need the file
    // again.
    test::write_file(c.path, saved);
    const ClusterView& view = e.clusters[0];
    EXPECT_EQ(view.complete(), c.error.empty());
    EXPECT_EQ(diagnostics.errors() > 0, !c.error.empty()) << diagnostics.text();
    // An empty error is found in any text, so this line proves nothing for the case without one;
    // its exact warning is compared further down.
    EXPECT_NE(diagnostics.text().find(c.error), std::string::npos) << diagnostics.text();
    // The cluster keeps what could be read, and its page part says why.
    EXPECT_EQ(view.problems.size(), diagnostics.messages().size());
    // Warnings count as problems too: the run without its record leaves the cluster complete, yet
    // with one problem to show.
    EXPECT_EQ(view.scores.has_value(), c.scored);
    EXPECT_EQ(view.graph_loaded, c.graph);
    EXPECT_EQ(e.evaluation.left_out.size(), c.scored ? 0u : 1u);
    EXPECT_EQ(view.runs.size(), 2u);
    if (c.path == kRunA + record) {
      EXPECT_EQ(diagnostics.text(),
                "warning: 'runs/a': Explicacao.txt without Explicacao.json, as a run of an "
                "earlier version writes it: its rankings are not shown; run it again with this "
                "version to show them\n");
      EXPECT_FALSE(view.runs[0].explanation_read);
      EXPECT_TRUE(view.runs[1].explanation_read);
      EXPECT_TRUE(view.marks_summary);
      EXPECT_FALSE(view.marks_removals);
      // With the record gone the first run's removals are unknown, so its drawing must hold no
      // dashed style, though the summary's marks stay.
      EXPECT_EQ(view.dot.find("dashed"), std::string::npos);
    }
  }
}

TEST_F(SmallExperiment, GraphsAreLaidOutAndAFailureMarksItsCluster) {
  ExperimentRequest req = request();
  req.last = 2;  // cluster 2 does not exist: no graph to draw
  Experiment e = read(req, diagnostics_);
  ASSERT_EQ(e.clusters.size(), 2u);
  const std::string dot = e.clusters[0].dot;
  // Text Graphviz cannot parse stands in for the real graph, which is kept in dot to be laid out
  // again below.
  e.clusters[0].dot = "digraph { broken";
  Diagnostics layout;
  const LayoutBounds roomy{1000, 1000, 60};
  lay_out_graphs(e, 2, roomy, layout);
  EXPECT_EQ(e.clusters[0].svg, "");
  EXPECT_FALSE(e.clusters[0].complete());
  EXPECT_NE(layout.text().find("cluster 1: the graph cannot be drawn: Graphviz cannot read"),
            std::string::npos)
      << layout.text();
  e.clusters[0].dot = dot;
  // The same experiment can be laid out again once its text is whole: the drawing must then begin
  // with the svg element itself, with no prolog before it. Cluster 2 has no graph and stays
  // without a drawing both times.
  lay_out_graphs(e, 2, roomy, layout);
  EXPECT_EQ(e.clusters[0].svg.rfind("<svg", 0), 0u);
  EXPECT_EQ(e.clusters[1].svg, "");
}

// A graph past the bounds is not laid out at all: named, with a note, and
// its cluster otherwise complete.
TEST_F(SmallExperiment, AGraphLargerThanTheBoundsIsNamedNotDrawn) {
  // The graph has 5 sentences and 4 relations, so each pair of bounds is passed on one side only:
  // 5 against 1 in the first, 4 against 1 in the second. Either is enough to leave the graph
  // undrawn.
  for (const LayoutBounds& bounds : {LayoutBounds{1, 1000, 60}, LayoutBounds{1000, 1, 60}}) {
    Experiment e = read();
    ASSERT_EQ(e.clusters.size(), 1u);
    ClusterView& view = e.clusters[0];
    Diagnostics layout;
    lay_out_graphs(e, 1, bounds, layout);
    EXPECT_EQ(view.svg, "");
    // Leaving it out is reported as a note, not an error, so the cluster does not become
    // incomplete.
    EXPECT_TRUE(view.complete());
    EXPECT_EQ(layout.text(), "note: cluster 1: the graph of " + count_of(view.nodes, "sentence") +
                                 " and " + count_of(view.relations, "relation") +
                                 " is not drawn: it is larger than --max-sentences " +
                                 std::to_string(bounds.max_sentences) + " or --max-relations " +
                                 std::to_string(bounds.max_relations) + " allow\n");
  }
}

// Counting every brace would go wrong here: one label opens a brace that never closes, the
// legend's label closes one too early, and in "\"}" the escaped quote does not end the string, so
// its brace is text as well. The nested subgraph must not end the block either. The block goes
// with its indentation and line end.
TEST(WithoutSubgraph, TakesTheBlockOutWhateverItsLabelsHold) {
  const std::string dot =
      "digraph \"G\" {\n"
      "  subgraph \"cluster_D1\" {\n    \"a\" [label=\"{ not a block\"];\n  }\n"
      "  subgraph \"cluster_legend\" {\n    label=\"Rel } ations\";\n"
      "    \"legend x\" [label=\"\\\"}\"];\n    subgraph \"inner\" { \"legend y\"; }\n  }\n"
      "  \"a\" -> \"b\";\n}\n";
  EXPECT_EQ(without_subgraph(dot, "cluster_legend"),
            "digraph \"G\" {\n"
            "  subgraph \"cluster_D1\" {\n    \"a\" [label=\"{ not a block\"];\n  }\n"
            "  \"a\" -> \"b\";\n}\n");
  // A name that no subgraph has leaves the text as it was.
  EXPECT_EQ(without_subgraph(dot, "cluster_none"), dot);
}

}  // namespace
