// What the report of an experiment shows, read from the corpus and from
// the folders of one or more runs: per cluster its CST graph (for the
// report's own drawing, and as DOT text for Graphviz's), the human
// summaries, each run's summary and rankings, and the ROUGE scores; over
// the clusters the means with their intervals and the paired comparisons.
//
// A system is a run folder of tessela-batch --output (cluster N's files in
// RUN/C<N>/), with no run the corpus itself ("corpus": the files in each
// cluster folder), or a baseline built from the texts, as tessela-eval
// takes them; the scores are tessela-eval's for the same settings. Every
// file that cannot be read is an error on the run's Diagnostics, naming
// the path, and among its cluster's problems; the cluster keeps what could
// be read. Only a missing explanation is no error: a run made without
// --explain has none. A run's rankings are read from its record,
// Explicacao.json (explain/record.h), never from Explicacao.txt.
#ifndef TESSELA_REPORT_EXPERIMENT_H_
#define TESSELA_REPORT_EXPERIMENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "base/progress.h"
#include "evaluation/evaluate.h"
#include "evaluation/scoring.h"
#include "evaluation/tokens.h"
#include "explain/record.h"
#include "files/text_file.h"
#include "report/arcs.h"
#include "report/summary_file.h"

namespace tessela {

struct ExperimentRequest {
  std::string root;  // the corpus root (read_corpus_root)
  int32_t first = 0;
  int32_t last = 0;
  // When not empty, exactly these clusters, in order, in place of
  // first..last (tessela-report --all).
  std::vector<int32_t> clusters;
  // The runs (or the corpus), then the baselines, as make_systems() names
  // them and finds their rates; at least one.
  std::vector<System> systems;
  std::string references;  // DIR holding C<N>/; empty: each cluster's Sumarios/
  int32_t slots = 5;       // document slots of the graph, as the runs had
  // As tessela-eval takes them; their encoding tells how the texts, the
  // summaries and the references are written, but for a run's summaries
  // when its record says otherwise (summary_encoding).
  ScoringSettings settings;
  bool graphviz = false;  // make the DOT text of each graph for lay_out_graphs
  uint64_t max_input_bytes = kDefaultMaxInputBytes;
  // Read the relation types as the first run did (AnnotationOptions).
  bool canonical_types = false;
};

// A human summary, as its file holds it.
struct ReferenceText {
  std::string path;
  std::vector<std::string> lines;  // Windows-1252, the empty ones left out
};

// What the report shows of a run's record: both rankings by sentence name,
// the final one with its marks, and the window.
struct ExplainedRanking {
  struct Entry {
    std::string sentence;  // "D1_S2"
    bool removed = false;  // final ranking only
    bool in_summary = false;
  };
  std::vector<Entry> initial;
  std::vector<Entry> final_ranking;
  size_t window_end = 0;  // one past the last window entry of the final ranking
};

ExplainedRanking explained_ranking(const ExplanationRecord& record);

// One system's files for one cluster; a baseline has none.
struct RunCluster {
  std::string folder;  // where they are, without the final '/'; empty for a baseline
  bool summary_read = false;
  std::vector<TaggedSentence> summary;
  bool explanation_read = false;  // its record
  std::string record_path;
  ExplainedRanking ranking;  // when explanation_read
};

struct RelationTypeCount {
  std::string type;  // Windows-1252
  int32_t relations = 0;
};

struct ClusterView {
  int32_t cluster = 0;
  bool graph_loaded = false;
  size_t nodes = 0;
  size_t relations = 0;
  // The types of its relations, the counted types first in their order,
  // then the others by name.
  std::vector<RelationTypeCount> types;
  // The graph as the report draws it, each sentence marked for each system
  // with its summary or its removals.
  ArcGraph picture;
  // Whether Graphviz's drawing marks the first system's summary, and its
  // removals.
  bool marks_summary = false;
  bool marks_removals = false;
  // With ExperimentRequest::graphviz: the graph for Graphviz (UTF-8, no
  // legend: the page draws its own), and its drawing once laid out
  // (lay_out_graphs).
  std::string dot;
  std::string svg;
  std::vector<ReferenceText> references;  // the human summaries, in name order
  std::vector<RunCluster> runs;           // in the order of Experiment::systems
  std::optional<ClusterScores> scores;    // none when a file it needs is missing
  std::vector<Diagnostic> problems;       // its errors and warnings, in order
  bool complete() const;                  // no error among the problems
};

struct Experiment {
  int32_t first = 0;
  int32_t last = 0;
  float rate = 0;                     // the first system's
  std::vector<System> systems;        // named by a run's label or folder, "corpus" or a baseline
  std::string references;             // as given; empty: each cluster's Sumarios/
  bool graphviz = false;              // the graphs are Graphviz's drawings
  std::vector<ClusterView> clusters;  // in the order of the request
  Evaluation evaluation;              // as tessela-eval scores it
  Statistics statistics;
};

// The request as tessela-eval would score it.
EvaluationRequest scoring_request(const ExperimentRequest& request);

// The files the report of request reads besides the contents of the
// clusters' CST/, texts and reference folders: the working folder's
// configuration, and each cluster's annotation, summaries and
// explanations.
std::vector<std::string> experiment_inputs(const ExperimentRequest& request);

// Reads everything but Graphviz's drawings, and scores as tessela-eval
// does with request.settings and tokenizer (made from its tokens). The
// graph of each cluster is loaded from the corpus; with request.graphviz
// it is also written by graph_dot() with the first system's summary in
// bold and the entries its preferences removed in grey (as its
// explanation tells them). progress, when given, is shown the clusters
// read.
Experiment read_experiment(const ExperimentRequest& request, Tokenizer& tokenizer,
                           Diagnostics& diagnostics, ProgressLine* progress = nullptr);

// How much layout work one graph may take.
struct LayoutBounds {
  int32_t max_sentences = 0;  // a graph with more is not laid out
  int32_t max_relations = 0;  // nor one with more
  int32_t seconds = 0;        // a layout still running after this is stopped
};

// Lays out every graph of which read_experiment made Graphviz's text
// (ExperimentRequest::graphviz) within bounds, at most workers at a time
// in worker processes; a graph that cannot be laid out, or whose layout is
// stopped, is an error of its cluster; one larger than the bounds is not
// laid out, with a note. progress, when given, is shown the graphs laid
// out. Call from a process that runs no other thread at the time.
void lay_out_graphs(Experiment& experiment, int workers, const LayoutBounds& bounds,
                    Diagnostics& diagnostics, ProgressLine* progress = nullptr);

// The DOT text without the subgraph of the given name (and its nodes).
std::string without_subgraph(const std::string& dot, std::string_view name);

}  // namespace tessela

#endif  // TESSELA_REPORT_EXPERIMENT_H_
