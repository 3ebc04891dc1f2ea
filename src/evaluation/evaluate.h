// Scoring the summaries of one or more systems over a range of clusters
// against the reference summaries, and the means over the clusters.
//
// A system is the corpus itself (the summaries tessela-batch writes into
// each cluster folder), a run folder of tessela-batch --output (cluster N's
// summary in RUN/C<N>/, its record in RUN/run.json), or a baseline built
// from the cluster's texts (evaluation/baselines.h). A cluster whose
// references or any system's summary or texts cannot be read, or one of
// whose references has no words, is reported, by path, and left out
// altogether, so that every mean and every comparison covers the same
// clusters.
//
// Every summary is cut to the length the settings' rule gives before it is
// scored; its words (as the word budget counts them) are those scored.
// Baselines are built at that length: --max-words N when given, otherwise
// the first system's words in the cluster, and cut to it.
//
// Threads: evaluate() reads files and tells its diagnostics; call it on
// distinct diagnostics from distinct threads, if at all.
#ifndef TESSELA_EVALUATION_EVALUATE_H_
#define TESSELA_EVALUATION_EVALUATE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/progress.h"
#include "corpus/run_record.h"
#include "evaluation/baselines.h"
#include "evaluation/bootstrap.h"
#include "evaluation/rouge.h"
#include "evaluation/scoring.h"
#include "evaluation/tokens.h"
#include "files/text_file.h"
#include "text/encoding.h"

namespace tessela {

inline constexpr char kReferenceFolder[] = "Sumarios";
inline constexpr char kCorpusSystem[] = "corpus";

struct System {
  std::string name;                  // what every output calls it
  std::string folder;                // the run folder as given; empty for the corpus and a baseline
  float rate = 0.3f;                 // names its summary files
  std::optional<RunRecord> record;   // how the run was made, when it says
  std::optional<Baseline> baseline;  // set for a baseline
};

// The systems to score: each run in order (or the corpus when there is
// none), then the baselines. A run with a record is named by its label
// (runs that would share a name are named by their folders instead, with a
// warning) and its summaries are those of the record's rate; the others
// are named by their folder and take rate, or 0.3. Warns, on diagnostics,
// of each run made otherwise than the first in more than its preferences.
// Fails, before any work, when a record cannot be read or records another
// rate than the one given.
Status make_systems(const std::vector<std::string>& runs, std::optional<float> rate,
                    const std::vector<Baseline>& baselines, Diagnostics& diagnostics,
                    std::vector<System>& systems);

struct EvaluationRequest {
  std::string root;  // the corpus root (read_corpus_root); paths are relative to the working folder
  int32_t first = 0;
  int32_t last = 0;
  // When not empty, exactly these clusters, in order, in place of
  // first..last (tessela-eval --all).
  std::vector<int32_t> clusters;
  std::vector<System> systems;  // at least one; the first is a run or the corpus
  std::string references;       // DIR holding C<N>/; empty: each cluster's Sumarios/
  uint64_t max_input_bytes = kDefaultMaxInputBytes;
};

// How the summaries of a system (not a baseline) are written: as its
// record says, else as encoding (ScoringSettings::encoding).
TextEncoding summary_encoding(const System& system, TextEncoding encoding);

// A sentence a baseline took, as it was scored: its text cut where the
// length cut it.
struct TakenSentence {
  int32_t document = 0;
  int32_t line = 0;  // counted from 1
  std::string text;  // as the texts are written
};

struct ClusterScores {
  int32_t cluster = 0;
  size_t references = 0;        // how many reference summaries it has
  std::vector<Scores> systems;  // in the order of Evaluation::systems
  std::vector<int64_t> words;   // each system's summary, as scored
  // Per system: a baseline's sentences in the order taken (random: those of
  // its first draw); empty for the others.
  std::vector<std::vector<TakenSentence>> taken;
  // Per system: with --fill, the sentences of its run's ranking that filled
  // its summary to the length, as scored (the last one as cut); empty for
  // a baseline and a summary that was long enough.
  std::vector<std::vector<std::string>> filled;
};

struct Evaluation {
  int32_t first = 0;
  int32_t last = 0;
  float rate = 0;  // the first system's
  std::vector<System> systems;
  ScoringSettings settings;
  std::string references;               // as requested: empty for each cluster's Sumarios/
  std::vector<ClusterScores> clusters;  // the scored ones, in order
  std::vector<int32_t> left_out;        // clusters with a file missing or unusable
  // Those of left_out that had every file, one reference without words.
  std::vector<int32_t> wordless;
};

// The file and the folder a cluster is scored from (system is not a
// baseline).
std::string summary_path(const EvaluationRequest& request, size_t system, int32_t cluster);
std::string reference_folder(const EvaluationRequest& request, int32_t cluster);

// The evaluation of request before any cluster is scored: its range, its
// rate, its systems and its settings.
Evaluation unscored(const EvaluationRequest& request, const ScoringSettings& settings);

// Whether every folder a summary is scored from was finished by the run
// that wrote it: a folder holding a journal (files/output.h) was left part
// old, part new by a run interrupted among its moves. Each such journal is
// an error on diagnostics; false when there was one.
bool check_runs_finished(const EvaluationRequest& request, Diagnostics& diagnostics);

// Warns, once per run whose record lists its inputs, when a file it read
// for the run or for a cluster of request no longer has those bytes (or
// cannot be read): its summaries are then of another corpus than the one
// scored against. Paths are taken from the working folder, as the run
// took them.
void warn_of_changed_inputs(const EvaluationRequest& request, Diagnostics& diagnostics);

// Scores the clusters of request with settings (the tokenizer made from
// settings.tokens); each file that cannot be read or used is an error on
// diagnostics, followed by a note that its cluster is left out. progress,
// when given, is shown the clusters scored.
Evaluation evaluate(const EvaluationRequest& request, const ScoringSettings& settings,
                    Tokenizer& tokenizer, Diagnostics& diagnostics,
                    ProgressLine* progress = nullptr);

struct MeanScore {
  Estimate recall, precision, f;
};
using MeanScores = std::array<MeanScore, kAllMeasures.size()>;  // indexed by Measure

struct Statistics {
  int32_t resamples = 0;
  uint64_t seed = 0;
  // Per system; empty when no cluster was scored. Measures not scored are 0.
  std::vector<MeanScores> means;
  std::vector<double> mean_words;
  // For each system after the first, in order: its F minus the first
  // system's F, cluster by cluster, per measure.
  std::vector<std::array<Estimate, kAllMeasures.size()>> differences;
};

// The means over the scored clusters of the measures scored, with bootstrap
// intervals from the settings' resamples and seed; the differences'
// intervals at the confidences the settings' correction gives them.
Statistics summarize(const Evaluation& evaluation);

// The bootstrap p-value of a difference: twice the smaller share of
// resamples on one side of 0, those at 0 counted on both sides, at most 1.
double bootstrap_p_value(const Estimate& difference);

// The confidence of each of a family of comparisons under correction
// (scoring.h), from their 95% estimates, in their order.
std::vector<double> corrected_confidences(const std::vector<Estimate>& comparisons,
                                          Correction correction);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_EVALUATE_H_
