// Scoring the summaries of one or more systems over a range of clusters
// against the reference summaries, and the means over the clusters.
//
// A system is the corpus itself (the summaries tessela-batch writes into
// each cluster folder) or a run folder of tessela-batch --output (cluster
// N's summary in RUN/C<N>/). A cluster whose references or any system's
// summary cannot be read is reported, by path, and left out altogether, so
// that every mean and every comparison covers the same clusters.
#ifndef TESSELA_EVALUATION_EVALUATE_H_
#define TESSELA_EVALUATION_EVALUATE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/encoding.h"
#include "base/progress.h"
#include "base/text_file.h"
#include "evaluation/bootstrap.h"
#include "evaluation/rouge.h"
#include "evaluation/tokens.h"

namespace tessela {

inline constexpr char kReferenceFolder[] = "Sumarios";
inline constexpr char kCorpusSystem[] = "corpus";

struct EvaluationRequest {
  std::string root;  // the corpus root (read_corpus_root); paths are relative to the working folder
  int32_t first = 0;
  int32_t last = 0;
  // When not empty, exactly these clusters, in order, in place of
  // first..last (tessela-eval --all).
  std::vector<int32_t> clusters;
  float rate = 0.3f;  // names the summary files
  std::vector<std::string> runs;  // run folders, as given; none: the corpus's summaries
  std::string references;         // DIR holding C<N>/; empty: each cluster's Sumarios/
  uint64_t max_input_bytes = kDefaultMaxInputBytes;
  // How the summaries and the references are written (decode_text).
  TextEncoding encoding = TextEncoding::kWindows1252;
  // How each run's summaries are written, when it differs from encoding
  // (the run's record says so), by the index of runs; a run past its end
  // is read in encoding.
  std::vector<TextEncoding> run_encodings;
};

// How the summaries of system k are written.
TextEncoding summary_encoding(const EvaluationRequest& request, size_t system);

struct ClusterScores {
  int32_t cluster = 0;
  size_t references = 0;        // how many reference summaries it has
  std::vector<Scores> systems;  // in the order of Evaluation::systems
};

struct Evaluation {
  int32_t first = 0;
  int32_t last = 0;
  float rate = 0;
  std::vector<std::string> systems;     // the runs as given, or "corpus"
  std::vector<ClusterScores> clusters;  // the scored ones, in order
  std::vector<int32_t> left_out;        // clusters with a file missing
};

// The file and the folder a cluster is scored from.
std::string summary_path(const EvaluationRequest& request, size_t system, int32_t cluster);
std::string reference_folder(const EvaluationRequest& request, int32_t cluster);

// The evaluation of request before any cluster is scored: its range, its
// rate and its systems (the runs, or the corpus itself).
Evaluation unscored(const EvaluationRequest& request);

// Scores the clusters of request; each file that cannot be read is an
// error on diagnostics, followed by a note that its cluster is left out.
// progress, when given, is shown the clusters scored.
Evaluation evaluate(const EvaluationRequest& request, Tokenizer& tokenizer,
                    Diagnostics& diagnostics, ProgressLine* progress = nullptr);

struct MeanScore {
  Estimate recall, precision, f;
};
using MeanScores = std::array<MeanScore, kMeasures.size()>;

struct Statistics {
  int32_t resamples = 0;
  uint64_t seed = 0;
  // Per system; empty when no cluster was scored.
  std::vector<MeanScores> means;
  // For each system after the first, in order: its F minus the first
  // system's F, cluster by cluster, per measure.
  std::vector<std::array<Estimate, kMeasures.size()>> differences;
};

// The means over the scored clusters with bootstrap intervals from
// resamples resamples (at least 1).
Statistics summarize(const Evaluation& evaluation, int32_t resamples,
                     uint64_t seed = kBootstrapSeed);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_EVALUATE_H_
