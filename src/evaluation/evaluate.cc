#include "evaluation/evaluate.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/strings.h"
#include "corpus/corpus.h"
#include "summary/summary.h"

namespace tessela {

namespace {

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The regular files of folder (which ends with '/') but the hidden ones, in
// name order.
Status list_references(const std::string& folder, std::vector<std::string>& paths) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    return Status::Error(quoted_path(folder) +
                         ": cannot read the reference folder: " + std::strerror(errno));
  }
  while (dirent* entry = ::readdir(dir)) {
    // An editor's backup or a desktop's index file is no summary.
    if (entry->d_name[0] == '.') continue;
    std::string path = folder + entry->d_name;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) paths.push_back(path);
  }
  ::closedir(dir);
  if (paths.empty()) {
    return Status::Error(quoted_path(folder) + ": the folder holds no reference summary");
  }
  std::sort(paths.begin(), paths.end());
  return Status();
}

// Appends the tokens of the file at path to texts; false, after saying why,
// when the file cannot be read.
bool add_tokens(const std::string& path, const char* what, const EvaluationRequest& request,
                TextEncoding encoding, Tokenizer& tokenizer, Vocabulary& vocabulary,
                Diagnostics& diagnostics, std::vector<TokenText>& texts) {
  std::string bytes;
  if (Status s = read_text(path, request.max_input_bytes, encoding, diagnostics, bytes); !s.ok()) {
    diagnostics.error(s.context("cannot read the " + std::string(what)).in_file(path));
    return false;
  }
  texts.push_back(tokenizer.tokens(bytes, vocabulary));
  return true;
}

// The scores of one cluster, or nullopt after reporting each file missing.
std::optional<ClusterScores> score_cluster(const EvaluationRequest& request, size_t systems,
                                           int32_t cluster, Tokenizer& tokenizer,
                                           Diagnostics& diagnostics) {
  Vocabulary vocabulary;
  bool complete = true;
  std::vector<std::string> paths;
  if (Status s = list_references(reference_folder(request, cluster), paths); !s.ok()) {
    diagnostics.error(s);
    complete = false;
  }
  std::vector<TokenText> references;
  for (const std::string& path : paths) {
    complete &= add_tokens(path, "reference summary", request, request.encoding, tokenizer,
                           vocabulary, diagnostics, references);
  }
  std::vector<TokenText> summaries;
  for (size_t k = 0; k < systems; ++k) {
    complete &= add_tokens(summary_path(request, k, cluster), "summary", request,
                           summary_encoding(request, k), tokenizer, vocabulary, diagnostics,
                           summaries);
  }
  if (!complete) {
    diagnostics.note("cluster " + std::to_string(cluster) +
                     " is left out: it has no scores and counts in no mean");
    return std::nullopt;
  }
  ClusterScores scores;
  scores.cluster = cluster;
  scores.references = references.size();
  for (const TokenText& summary : summaries) {
    scores.systems.push_back(rouge_all(summary, references));
  }
  return scores;
}

}  // namespace

std::string summary_path(const EvaluationRequest& request, size_t system, int32_t cluster) {
  std::string folder = request.runs.empty() ? cluster_folder(request.root, cluster)
                                            : without_trailing_slashes(request.runs[system]) +
                                                  "/C" + std::to_string(cluster);
  return folder + "/" + plain_summary_name(cluster, request.rate);
}

TextEncoding summary_encoding(const EvaluationRequest& request, size_t system) {
  if (request.runs.empty() || system >= request.run_encodings.size()) return request.encoding;
  return request.run_encodings[system];
}

std::string reference_folder(const EvaluationRequest& request, int32_t cluster) {
  if (request.references.empty()) {
    return cluster_folder(request.root, cluster) + "/" + kReferenceFolder + "/";
  }
  return without_trailing_slashes(request.references) + "/C" + std::to_string(cluster) + "/";
}

Evaluation unscored(const EvaluationRequest& request) {
  Evaluation evaluation;
  evaluation.first = request.first;
  evaluation.last = request.last;
  evaluation.rate = request.rate;
  evaluation.systems = request.runs;
  if (evaluation.systems.empty()) evaluation.systems.push_back(kCorpusSystem);
  return evaluation;
}

Evaluation evaluate(const EvaluationRequest& request, Tokenizer& tokenizer,
                    Diagnostics& diagnostics, ProgressLine* progress) {
  Evaluation evaluation = unscored(request);
  const int64_t count = run_cluster_count(request.first, request.last, request.clusters);
  if (progress != nullptr) progress->start(count, "clusters");
  for (int64_t i = 0; i < count; ++i) {
    const int32_t cluster = run_cluster_at(request.first, request.clusters, i);
    auto scores =
        score_cluster(request, evaluation.systems.size(), cluster, tokenizer, diagnostics);
    if (scores) {
      evaluation.clusters.push_back(std::move(*scores));
    } else {
      evaluation.left_out.push_back(cluster);
    }
    if (progress != nullptr) progress->advance();
  }
  if (progress != nullptr) progress->finish();
  return evaluation;
}

Statistics summarize(const Evaluation& evaluation, int32_t resamples, uint64_t seed) {
  Statistics statistics;
  statistics.resamples = resamples;
  statistics.seed = seed;
  if (evaluation.clusters.empty()) return statistics;
  const size_t systems = evaluation.systems.size();
  auto values = [&evaluation](auto value_of) {
    std::vector<double> v;
    for (const ClusterScores& c : evaluation.clusters) v.push_back(value_of(c));
    return v;
  };
  // Series in the order they are read back below: per system and measure
  // recall, precision and F; then per later system and measure the F
  // difference.
  std::vector<std::vector<double>> series;
  for (size_t s = 0; s < systems; ++s) {
    for (size_t m = 0; m < kMeasures.size(); ++m) {
      series.push_back(values([=](const ClusterScores& c) { return c.systems[s][m].recall; }));
      series.push_back(values([=](const ClusterScores& c) { return c.systems[s][m].precision; }));
      series.push_back(values([=](const ClusterScores& c) { return c.systems[s][m].f; }));
    }
  }
  for (size_t s = 1; s < systems; ++s) {
    for (size_t m = 0; m < kMeasures.size(); ++m) {
      series.push_back(
          values([=](const ClusterScores& c) { return c.systems[s][m].f - c.systems[0][m].f; }));
    }
  }
  std::vector<Estimate> estimates = bootstrap_means(series, resamples, seed);
  auto next = estimates.begin();
  statistics.means.resize(systems);
  for (MeanScores& means : statistics.means) {
    for (MeanScore& m : means) {
      m.recall = *next++;
      m.precision = *next++;
      m.f = *next++;
    }
  }
  statistics.differences.resize(systems - 1);
  for (auto& differences : statistics.differences) {
    for (Estimate& d : differences) d = *next++;
  }
  return statistics;
}

}  // namespace tessela
