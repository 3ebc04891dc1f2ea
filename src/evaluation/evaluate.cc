/*
 * Scores each system's summaries cluster by cluster against the reference summaries and condenses
 * the scores into means, intervals and differences to the first system. make_systems builds the
 * list of systems, and its order matters from then on: an index into it selects a summary path, a
 * column of scores and the system the others are compared with. evaluate hands the clusters one by
 * one to a ClusterScorer, which reads all inputs of a cluster before scoring it and gives it up
 * when one is missing, so a scored cluster has a value for every system. summarize lays these
 * values out as series for bootstrap_means and reads the estimates back in the same order.
 */
#include "evaluation/evaluate.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "base/codepage.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "evaluation/cut.h"
#include "evaluation/fill.h"
#include "files/output.h"
#include "summary/summary.h"
#include "text/encoding.h"

namespace tessela {

namespace {

// Stops at one character, so "runs/a//" becomes "runs/a" while the root folder "/" stays a path
// instead of becoming empty.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string record_path(const std::string& folder) {
  return without_trailing_slashes(folder) + "/" + kRunRecordFile;
}

// Runs whose labels would name two systems alike are named by their
// folders, which tell them apart.
void name_runs_apart(std::vector<System>& systems, Diagnostics& diagnostics) {
  std::map<std::string, std::vector<size_t>> by_name;
  for (size_t k = 0; k < systems.size(); ++k) by_name[systems[k].name].push_back(k);
  for (const auto& [name, indexes] : by_name) {
    if (indexes.size() < 2) continue;
    std::string folders;
    for (size_t k : indexes) {
      // Only a system with a record took its name from a label, so only such a system is renamed.
      // When a run labelled "lead" stands beside the lead baseline, the run gets its folder's name
      // and the baseline keeps its own.
      if (!systems[k].record) continue;
      systems[k].name = systems[k].folder;
      folders += (folders.empty() ? "" : ", ") + quoted_path(systems[k].folder);
    }
    // Stays empty when none of the systems sharing the name has a record, for example when one
    // folder without a record is given twice. Nothing was renamed then, so there is nothing to
    // warn of.
    if (!folders.empty()) {
      diagnostics.warn(shown(name) + " would name more than one system: the runs " + folders +
                       " are named by their folders");
    }
  }
}

// Each run made otherwise than the first run with a record, in more than
// its preferences, is compared for more than its preferences.
void warn_of_other_settings(const std::vector<System>& systems, Diagnostics& diagnostics) {
  const System* first = nullptr;
  for (const System& s : systems) {
    if (!s.record) continue;
    if (first == nullptr) {
      first = &s;
      continue;
    }
    // The comparison is with the first recorded run only. Two later runs that differ from it in
    // the same way are each warned of, though they agree with each other.
    std::vector<std::string> differences = made_otherwise(*first->record, *s.record);
    if (differences.empty()) continue;
    std::string listed;
    for (const std::string& d : differences) listed += (listed.empty() ? "" : ", ") + d;
    diagnostics.warn(quoted_path(s.folder) + " was made otherwise than " +
                     quoted_path(first->folder) + " in more than its preferences (" + listed +
                     "): their comparison is not of the preferences alone");
  }
}

// The lines of a file, as views valid while it lives where it is.
std::vector<std::string_view> lines_of(const TextLines& file) {
  std::vector<std::string_view> lines;
  for (size_t k = 0; k < file.count(); ++k) lines.push_back(file.line(k));
  return lines;
}

// The references of a cluster, tokenised. Each one that cannot be read
// sets missing, each without words sets wordless, after saying so.
void read_references(const std::string& folder, uint64_t max_bytes, TextEncoding encoding,
                     Tokenizer& tokenizer, Vocabulary& vocabulary, Diagnostics& diagnostics,
                     std::vector<TokenText>& references, bool& missing, bool& wordless) {
  std::vector<std::string> paths;
  if (Status s = list_visible_files(folder, paths); !s.ok()) {
    // A folder that cannot be listed ends the reading, whereas a single unreadable file further
    // down only skips to the next, so that one pass reports every faulty reference of the cluster.
    diagnostics.error(quoted_path(folder) + ": cannot read the reference folder: " + s.message());
    missing = true;
    return;
  }
  if (paths.empty()) {
    diagnostics.error(quoted_path(folder) + ": the folder holds no reference summary");
    missing = true;
    return;
  }
  for (const std::string& path : paths) {
    std::string bytes;
    if (Status s = read_text(path, max_bytes, encoding, diagnostics, bytes); !s.ok()) {
      diagnostics.error(s.context("cannot read the reference summary").in_file(path));
      missing = true;
      continue;
    }
    // Text saved as UTF-8 has been told of as it was read; bytes that are
    // no text at all are told of here.
    if (std::string why = not_cp1252_text(bytes); !why.empty()) {
      diagnostics.warn(quoted_path(path) + ": the reference summary is not text: " + why);
    }
    TokenText tokens = tokenizer.tokens(bytes, vocabulary);
    if (tokens.size() == 0) {
      // Both cases leave no tokens. Splitting the raw bytes into words tells them apart: if that
      // finds words, it was the tokenizer that dropped them all.
      diagnostics.error(quoted_path(path) + (split_words(bytes).empty()
                                                 ? ": the reference summary has no words"
                                                 : ": the reference summary has only stop words"));
      wordless = true;
    }
    // A reference without tokens is added as well. It never reaches the scoring, because score()
    // gives the cluster up when either flag is set.
    references.push_back(std::move(tokens));
  }
}

// A summary as scored: its lines cut to length when there is one.
struct Scored {
  TokenText tokens;
  int64_t words = 0;
  std::vector<TakenSentence> taken;    // a baseline's
  std::vector<std::string_view> kept;  // a summary's lines as scored
};

Scored scored_lines(std::span<const std::string_view> lines, std::optional<int64_t> length,
                    Tokenizer& tokenizer, Vocabulary& vocabulary) {
  // Declared outside the condition because kept may be a span over it and is read until the
  // function ends. The views inside point into the caller's text, so the copy of them in
  // Scored::kept stays valid after cut is gone.
  std::vector<std::string_view> cut;
  if (length) cut = cut_to_words(lines, *length);
  std::span<const std::string_view> kept = lines;
  if (length) kept = cut;
  Scored s;
  for (std::string_view line : kept) {
    s.tokens.sentences.push_back(tokenizer.sentence(line, vocabulary));
  }
  s.words = words_of(kept);
  s.kept.assign(kept.begin(), kept.end());
  return s;
}

// A baseline's sentences cut to length; the whole ones keep the tokens
// they were read with.
Scored scored_sentences(ClusterTexts& texts, const std::vector<size_t>& taken, int64_t length,
                        Tokenizer& tokenizer, Vocabulary& vocabulary) {
  std::vector<std::string_view> lines;
  for (size_t i : taken) lines.push_back(texts.sentences[i].text);
  std::vector<std::string_view> cut = cut_to_words(lines, length);
  Scored s;
  // cut_to_words keeps the order and drops lines only from the end, so cut[k] comes from taken[k]
  // even when cut is the shorter list.
  for (size_t k = 0; k < cut.size(); ++k) {
    const TextSentence& sentence = texts.sentences[taken[k]];
    // A cut line is a prefix of its sentence, so equal sizes mean it was kept whole. At length 10,
    // sentences of 6 and 7 words give the first with its stored tokens and the second cut to 4
    // words and tokenised again.
    s.tokens.sentences.push_back(cut[k].size() == sentence.text.size()
                                     ? texts.tokens(taken[k], tokenizer, vocabulary)
                                     : tokenizer.sentence(cut[k], vocabulary));
    // The text is copied into a string because these entries go into the cluster's scores, which
    // outlive the texts that the views point into.
    s.taken.push_back({sentence.document, sentence.line, std::string(cut[k])});
  }
  s.words = words_of(cut);
  return s;
}

struct ClusterInput {
  std::vector<TokenText> references;
  // Indexed by position among the systems that are not baselines, not by position in the request.
  // With a baseline between two runs, the second run's summary is at 1 although its system is at
  // 2.
  std::vector<TextLines> summaries;  // of the systems that are not baselines
  // With --fill, beside each summary: its run's final ranking and the
  // sentences of its entries, views into it.
  std::vector<TextLines> rankings;
  std::vector<std::vector<std::string_view>> ranked;
  ClusterTexts texts;  // when there are baselines
};

// Scores one cluster at a time under a fixed request and fixed settings. It keeps references to
// its constructor's arguments, which must outlive it, and the vocabulary is the only state that
// changes from call to call.
class ClusterScorer {
 public:
  ClusterScorer(const EvaluationRequest& request, const ScoringSettings& settings,
                Tokenizer& tokenizer, Diagnostics& diagnostics)
      : request_(request), settings_(settings), tokenizer_(tokenizer), diagnostics_(diagnostics) {}

  // The scores of one cluster, or nullopt after reporting each file that
  // is missing or unusable; wordless tells when a reference without words
  // was the only fault.
  std::optional<ClusterScores> score(int32_t cluster, bool& wordless) {
    // Must come before the references are read. References, summaries and baseline sentences of
    // one cluster are all tokenised with this one vocabulary, and nothing of the previous cluster
    // is carried over.
    vocabulary_ = Vocabulary();
    ClusterInput in;
    bool missing = false, empty_reference = false;
    read_references(reference_folder(request_, cluster), request_.max_input_bytes,
                    settings_.encoding, tokenizer_, vocabulary_, diagnostics_, in.references,
                    missing, empty_reference);
    bool baselines = false;
    // The ranked sentences are views into the rankings, which must not move.
    in.rankings.reserve(request_.systems.size());
    for (size_t k = 0; k < request_.systems.size(); ++k) {
      if (request_.systems[k].baseline) {
        baselines = true;
        continue;
      }
      const std::string path = summary_path(request_, k, cluster);
      std::string bytes;
      if (Status s = read_text(path, request_.max_input_bytes,
                               summary_encoding(request_.systems[k], settings_.encoding),
                               diagnostics_, bytes);
          !s.ok()) {
        diagnostics_.error(s.context("cannot read the summary").in_file(path));
        missing = true;
      }
      // Added even when the read failed, so that summaries and rankings stay side by side while
      // the remaining files are checked. Unlike the rankings, the summaries may move as the vector
      // grows, because views of their lines are taken only in scores_of, after the last one is in.
      in.summaries.emplace_back(std::move(bytes));
      // The ranking is looked for beside the summary: the path up to and including its last slash
      // is the folder.
      if (filling()) read_ranking(path.substr(0, path.rfind('/') + 1), in, missing);
    }
    if (baselines) {
      Status s =
          read_cluster_texts(segmented_texts_folder(request_.root, cluster),
                             request_.max_input_bytes, settings_.encoding, diagnostics_, in.texts);
      if (!s.ok()) {
        diagnostics_.error(s);
        missing = true;
      }
    }
    if (missing || empty_reference) {
      // A cluster with both faults counts as missing, not as wordless. The flag is written only on
      // this path, so the caller has to set it to false beforehand.
      wordless = !missing;
      diagnostics_.note("cluster " + std::to_string(cluster) +
                        " is left out: it has no scores and counts in no mean");
      return std::nullopt;
    }
    return scores_of(cluster, in);
  }

 private:
  // Filling needs a length to fill to. scores_of reads *cut whenever this is true and relies on
  // the kMaxWords and kEqualLength rules having set it.
  bool filling() const { return settings_.fill && settings_.length != LengthRule::kNone; }

  // The final ranking in folder, which a summary shorter than the length
  // is filled from; one that cannot be read or is not a ranking sets
  // missing, after saying so.
  void read_ranking(const std::string& folder, ClusterInput& in, bool& missing) {
    const std::string path = folder + kFinalRankingFile;
    std::string bytes;
    Status s = read_text(path, request_.max_input_bytes, settings_.encoding, diagnostics_, bytes);
    // The file is put in its final place before its sentences are taken, because they are views
    // into it. Both entries are added even after a failed read, which keeps ranked at the same
    // index as the summary.
    in.rankings.emplace_back(std::move(bytes));
    in.ranked.emplace_back();
    if (s.ok()) s = ranking_sentences(in.rankings.back(), in.ranked.back());
    if (!s.ok()) {
      diagnostics_.error(s.context("cannot fill the summary from its run's ranking").in_file(path));
      missing = true;
    }
  }

  ClusterScores scores_of(int32_t cluster, ClusterInput& in) {
    ClusterScores scores;
    scores.cluster = cluster;
    scores.references = in.references.size();
    // The first system's whole summary sets the equal length, and also the baselines' length when
    // there is no rule. If it has 240 words and another run's has 310, kEqualLength cuts both at
    // 240; with kNone the runs are scored whole and the baselines are still cut at 240. This needs
    // at least one system that is not a baseline, which make_systems puts first.
    const int64_t first_words = words_of(lines_of(in.summaries.front()));
    std::optional<int64_t> cut;
    if (settings_.length == LengthRule::kMaxWords) cut = settings_.max_words;
    if (settings_.length == LengthRule::kEqualLength) cut = first_words;
    const int64_t baseline_length = cut.value_or(first_words);
    const ReferenceSet references(in.references, settings_.measures);
    size_t next_summary = 0;
    for (const System& system : request_.systems) {
      Scores s{};
      int64_t words = 0;
      std::vector<TakenSentence> taken;
      std::vector<std::string> filled;
      if (!system.baseline) {
        std::vector<std::string_view> lines = lines_of(in.summaries[next_summary]);
        // Counted before filling, so that the lines added can be told from the summary's own. It
        // relies on filled_lines adding at the end: with 5 own lines and 7 kept, the last 2 are
        // recorded as filled, and when the cut leaves 5 or fewer, none are.
        const size_t own = lines.size();
        if (filling()) lines = filled_lines(lines, in.ranked[next_summary], *cut);
        ++next_summary;
        Scored made = scored_lines(lines, cut, tokenizer_, vocabulary_);
        s = rouge(made.tokens, references);
        words = made.words;
        for (size_t k = own; k < made.kept.size(); ++k) filled.emplace_back(made.kept[k]);
      } else {
        s = baseline_scores(*system.baseline, cluster, in, references, baseline_length, words,
                            taken);
      }
      // The four lists grow together, one entry per system in the request's order. summarize
      // depends on this when it reads systems[s] and words[s] by the same index.
      scores.systems.push_back(s);
      scores.words.push_back(words);
      scores.taken.push_back(std::move(taken));
      scores.filled.push_back(std::move(filled));
    }
    return scores;
  }

  Scores rouge(const TokenText& summary, const ReferenceSet& references) const {
    return references.score(summary, settings_.measures, settings_.combine);
  }

  Scores baseline_scores(Baseline baseline, int32_t cluster, ClusterInput& in,
                         const ReferenceSet& references, int64_t length, int64_t& words,
                         std::vector<TakenSentence>& taken_lines) {
    if (baseline == Baseline::kRandom) {
      return random_scores(cluster, in, references, length, words, taken_lines);
    }
    // The selection may run past the length with its last sentence, and scored_sentences then cuts
    // it. The oracle gets the same tokenizer and vocabulary as the scoring, so the tokens its
    // search stored in in.texts can be used again. Only the oracle is told of filling, since it
    // alone may stop short of the length.
    std::vector<size_t> taken =
        baseline == Baseline::kLead
            ? lead_sentences(in.texts, length)
            : oracle_sentences(in.texts, tokenizer_, vocabulary_, references, settings_.measures,
                               settings_.combine, length, filling());
    Scored made = scored_sentences(in.texts, taken, length, tokenizer_, vocabulary_);
    words = made.words;
    taken_lines = std::move(made.taken);
    return rouge(made.tokens, references);
  }

  // The mean of each score over the draws. Every draw has the same words:
  // the length, or every sentence when the texts are shorter.
  Scores random_scores(int32_t cluster, ClusterInput& in, const ReferenceSet& references,
                       int64_t length, int64_t& words, std::vector<TakenSentence>& first_draw) {
    // Seeded once, outside the loop, so that each draw continues the sequence. Seeding inside it
    // would repeat the same draw kRandomDraws times.
    std::mt19937_64 rng = cluster_draws(settings_.seed, cluster);
    Scores sum{};
    for (int d = 0; d < kRandomDraws; ++d) {
      Scored made = scored_sentences(in.texts, random_sentences(in.texts, length, rng), length,
                                     tokenizer_, vocabulary_);
      words = made.words;
      // The mean belongs to no single summary, so the first draw's sentences stand as the example
      // that is kept.
      if (d == 0) first_draw = std::move(made.taken);
      Scores s = rouge(made.tokens, references);
      for (size_t m = 0; m < sum.size(); ++m) {
        sum[m].recall += s[m].recall;
        sum[m].precision += s[m].precision;
        sum[m].f += s[m].f;
      }
    }
    // F is averaged by itself and not computed from the mean recall and precision: five draws with
    // F 0.2 and five with 0.4 give 0.3.
    for (Score& m : sum) {
      m.recall /= kRandomDraws;
      m.precision /= kRandomDraws;
      m.f /= kRandomDraws;
    }
    return sum;
  }

  const EvaluationRequest& request_;
  const ScoringSettings& settings_;
  Tokenizer& tokenizer_;
  Diagnostics& diagnostics_;
  Vocabulary vocabulary_;
};

}  // namespace

// Lists the runs in the order given, then the baselines. Without runs, the corpus's own summaries
// take the first place, so the first system is never a baseline. The first record that cannot be
// read, or that contradicts the rate given, ends the work with an error and leaves the list
// incomplete.
Status make_systems(const std::vector<std::string>& runs, std::optional<float> rate,
                    const std::vector<Baseline>& baselines, Diagnostics& diagnostics,
                    std::vector<System>& systems) {
  systems.clear();
  const float given = rate.value_or(0.3f);
  for (const std::string& run : runs) {
    System s;
    // A folder's name is shown as it is, but for control characters,
    // which would move the cursor or break a line of the table.
    s.name = control_escaped(run);
    s.folder = run;
    s.rate = given;
    if (Status st = read_run_record(run, s.record); !st.ok()) return st;
    if (s.record) {
      // The rate is part of the summary's file name, so another rate would lead to other files
      // than the run wrote. A rate of 0.2 given for a run recorded at 0.3 is refused, while an
      // equal one passes.
      if (rate && *rate != s.record->rate) {
        return Status::Error("--rate " + rate_decimal(*rate) + ": " +
                             quoted_path(record_path(run)) + " records the rate " +
                             rate_decimal(s.record->rate) +
                             ", which the run's summaries were made with and are named by");
      }
      s.rate = s.record->rate;
      s.name = s.record->label;
    }
    systems.push_back(std::move(s));
  }
  if (systems.empty()) {
    System corpus;
    corpus.name = kCorpusSystem;
    corpus.rate = given;
    systems.push_back(std::move(corpus));
  }
  for (Baseline b : baselines) {
    System s;
    s.name = std::string(baseline_name(b));
    s.rate = systems.front().rate;
    s.baseline = b;
    systems.push_back(std::move(s));
  }
  // Has to follow the baselines, or a run whose label equals a baseline's name would go unnoticed.
  name_runs_apart(systems, diagnostics);
  warn_of_other_settings(systems, diagnostics);
  return Status();
}

// For folder "out/run/" and cluster 7 the summary lies in "out/run/C7/". An empty folder stands
// for the corpus itself. Baselines have an empty folder too but no summary file, so callers skip
// them before asking for a path.
std::string summary_path(const EvaluationRequest& request, size_t system, int32_t cluster) {
  const System& s = request.systems[system];
  std::string folder = s.folder.empty()
                           ? cluster_folder(request.root, cluster)
                           : without_trailing_slashes(s.folder) + "/C" + std::to_string(cluster);
  return folder + "/" + plain_summary_name(cluster, s.rate);
}

// A run's own record decides how its summaries are read. The scoring's encoding serves for systems
// without a record and for a recorded name that encoding_named does not know.
TextEncoding summary_encoding(const System& system, TextEncoding encoding) {
  if (!system.record) return encoding;
  return encoding_named(system.record->output_encoding).value_or(encoding);
}

// The result ends with a slash in both cases: references in "refs" and cluster 7 give "refs/C7/".
std::string reference_folder(const EvaluationRequest& request, int32_t cluster) {
  if (request.references.empty()) {
    return cluster_folder(request.root, cluster) + "/" + kReferenceFolder + "/";
  }
  return without_trailing_slashes(request.references) + "/C" + std::to_string(cluster) + "/";
}

bool check_runs_finished(const EvaluationRequest& request, Diagnostics& diagnostics) {
  bool finished = true;
  // Notes the failure and goes on, so that one call reports every unfinished folder and not just
  // the first.
  auto check = [&](const std::string& folder) {
    if (Status s = check_finished(folder); !s.ok()) {
      diagnostics.error(s.message());
      finished = false;
    }
  };
  // The run's own folder holds the journal of its statistics and record.
  for (const System& system : request.systems) {
    if (!system.folder.empty()) check(system.folder);
  }
  const int64_t count = run_cluster_count(request.first, request.last, request.clusters);
  for (int64_t i = 0; i < count; ++i) {
    const int32_t cluster = run_cluster_at(request.first, request.clusters, i);
    for (size_t k = 0; k < request.systems.size(); ++k) {
      if (request.systems[k].baseline) continue;
      // Taking the folder from the summary's path covers the corpus's own cluster folders as well,
      // which the loop over the runs' folders passes by.
      const std::string summary = summary_path(request, k, cluster);
      check(summary.substr(0, summary.rfind('/')));
    }
  }
  return finished;
}

void warn_of_changed_inputs(const EvaluationRequest& request, Diagnostics& diagnostics) {
  constexpr size_t kNamed = 3;
  std::vector<int32_t> clusters;
  const int64_t count = run_cluster_count(request.first, request.last, request.clusters);
  for (int64_t i = 0; i < count; ++i) {
    clusters.push_back(run_cluster_at(request.first, request.clusters, i));
  }
  for (const System& system : request.systems) {
    // A record that lists no inputs gives nothing to compare with, so such a run is passed over
    // without a message.
    if (!system.record || system.record->inputs.empty()) continue;
    std::vector<InputDigest> changed =
        changed_inputs(*system.record, clusters, request.max_input_bytes);
    if (changed.empty()) continue;
    std::string named;
    // Names at most kNamed files and counts the rest: five changed files give three paths "and 2
    // more".
    for (size_t k = 0; k < changed.size() && k < kNamed; ++k) {
      named += (k == 0 ? "" : ", ") + quoted_path(changed[k].path);
    }
    if (changed.size() > kNamed)
      named += " and " + std::to_string(changed.size() - kNamed) + " more";
    diagnostics.warn(quoted_path(record_path(system.folder)) + ": " +
                     std::to_string(changed.size()) +
                     (changed.size() == 1 ? " file the run read has" : " files the run read have") +
                     " other bytes now or cannot be read (" + named +
                     "): its summaries were made from another corpus than the one scored");
  }
}

// Carries over what was asked for and leaves the scores empty. evaluate starts from it and adds
// the clusters, and an empty list of systems is allowed here, giving the rate 0.3.
Evaluation unscored(const EvaluationRequest& request, const ScoringSettings& settings) {
  Evaluation evaluation;
  evaluation.first = request.first;
  evaluation.last = request.last;
  evaluation.systems = request.systems;
  evaluation.rate = request.systems.empty() ? 0.3f : request.systems.front().rate;
  evaluation.settings = settings;
  evaluation.references = request.references;
  return evaluation;
}

// Every cluster ends up in either clusters or left_out, and those in wordless are also in
// left_out. A cluster that cannot be scored does not stop the others. Since some may be left out,
// a position in clusters is not a cluster number. progress may be null.
Evaluation evaluate(const EvaluationRequest& request, const ScoringSettings& settings,
                    Tokenizer& tokenizer, Diagnostics& diagnostics, ProgressLine* progress) {
  Evaluation evaluation = unscored(request, settings);
  ClusterScorer scorer(request, settings, tokenizer, diagnostics);
  const int64_t count = run_cluster_count(request.first, request.last, request.clusters);
  if (progress != nullptr) progress->start(count, "clusters");
  for (int64_t i = 0; i < count; ++i) {
    const int32_t cluster = run_cluster_at(request.first, request.clusters, i);
    bool wordless = false;
    if (std::optional<ClusterScores> scores = scorer.score(cluster, wordless)) {
      evaluation.clusters.push_back(std::move(*scores));
    } else {
      evaluation.left_out.push_back(cluster);
      if (wordless) evaluation.wordless.push_back(cluster);
    }
    if (progress != nullptr) progress->advance();
  }
  if (progress != nullptr) progress->finish();
  return evaluation;
}

// The two-sided p-value: twice the smaller side, with the resamples at zero counted on both sides.
// Shares of 0.97 above, 0.01 at zero and 0.02 below give sides of 0.98 and 0.03, hence 0.06. When
// all are at zero, both sides are 1 and the cap brings the result down from 2 to 1.
double bootstrap_p_value(const Estimate& d) {
  const double above = d.share_above_zero + d.share_equal_zero;
  const double below = d.share_below_zero + d.share_equal_zero;
  return std::min(1.0, 2 * std::min(above, below));
}

std::vector<double> corrected_confidences(const std::vector<Estimate>& comparisons,
                                          Correction correction) {
  const size_t k = comparisons.size();
  const double alpha = 1 - kConfidence;
  std::vector<double> confidences(k, kConfidence);
  if (correction == Correction::kBonferroni) {
    // Every comparison gets the same share of alpha: with 3 comparisons it is 0.05 / 3, a
    // confidence of about 0.9833.
    std::fill(confidences.begin(), confidences.end(), 1 - alpha / static_cast<double>(k));
  }
  if (correction != Correction::kHolm) return confidences;
  std::vector<size_t> order(k);
  for (size_t i = 0; i < k; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return bootstrap_p_value(comparisons[a]) < bootstrap_p_value(comparisons[b]);
  });
  // Holm's steps, from the smallest p-value up. For p-values 0.01, 0.03 and 0.04 the steps are
  // 0.0167, 0.025 and 0.05. The first passes and the second does not, so the level stays at 0.025
  // for the third, although 0.04 is below its own step. The confidences are 0.9833, 0.975 and
  // 0.975, stored through order so that they match the comparisons as given.
  bool rejecting = true;
  double level = 0;
  for (size_t i = 0; i < k; ++i) {
    const double step = alpha / static_cast<double>(k - i);
    if (rejecting) {
      level = step;
      rejecting = bootstrap_p_value(comparisons[order[i]]) < step;
    }
    confidences[order[i]] = 1 - level;
  }
  return confidences;
}

Statistics summarize(const Evaluation& evaluation) {
  const ScoringSettings& settings = evaluation.settings;
  Statistics statistics;
  statistics.resamples = settings.resamples;
  statistics.seed = settings.seed;
  // Without a scored cluster there is nothing to resample and no count to divide by, so only the
  // resamples and the seed are filled in.
  if (evaluation.clusters.empty()) return statistics;
  const size_t systems = evaluation.systems.size();
  // Builds one series by applying value_of to each scored cluster. All series thus hold the
  // clusters in the same order, which the paired resampling depends on.
  auto values = [&evaluation](auto value_of) {
    std::vector<double> v;
    for (const ClusterScores& c : evaluation.clusters) v.push_back(value_of(c));
    return v;
  };
  // Series in the order they are read back below: per system and measure
  // recall, precision and F; then per later system and measure the F
  // difference. One draw serves them all, so their number changes none.
  std::vector<std::vector<double>> series;
  for (size_t s = 0; s < systems; ++s) {
    for (Measure measure : settings.measures) {
      const size_t m = static_cast<size_t>(measure);
      series.push_back(values([=](const ClusterScores& c) { return c.systems[s][m].recall; }));
      series.push_back(values([=](const ClusterScores& c) { return c.systems[s][m].precision; }));
      series.push_back(values([=](const ClusterScores& c) { return c.systems[s][m].f; }));
    }
  }
  for (size_t s = 1; s < systems; ++s) {
    for (Measure measure : settings.measures) {
      const size_t m = static_cast<size_t>(measure);
      // Later system minus first, so a positive value means that the later system scored higher.
      // Three systems and two measures make 18 series of scores and then 4 of differences.
      series.push_back(
          values([=](const ClusterScores& c) { return c.systems[s][m].f - c.systems[0][m].f; }));
    }
  }
  std::vector<Estimate> estimates = bootstrap_means(series, settings.resamples, settings.seed);
  auto next = estimates.begin();
  statistics.means.resize(systems);
  for (MeanScores& means : statistics.means) {
    for (Measure measure : settings.measures) {
      MeanScore& m = means[static_cast<size_t>(measure)];
      m.recall = *next++;
      m.precision = *next++;
      m.f = *next++;
    }
  }
  statistics.differences.resize(systems - 1);
  // Copied before next moves on, so it holds exactly the differences. All of them, across systems
  // and measures, are corrected together: three systems and two measures make a family of 4. A
  // single system leaves it empty.
  std::vector<Estimate> family(next, estimates.end());
  for (auto& differences : statistics.differences) {
    for (Measure measure : settings.measures) differences[static_cast<size_t>(measure)] = *next++;
  }
  if (settings.correction != Correction::kNone && !family.empty()) {
    // The same draws again (they do not depend on the series), for the
    // differences alone at their corrected confidences.
    std::vector<std::vector<double>> differences(series.end() - family.size(), series.end());
    // Resamples and seed must be those of the first call. The resampled means, and so the shares,
    // then come out the same, and only the interval and its confidence change.
    std::vector<Estimate> corrected =
        bootstrap_means(differences, settings.resamples, settings.seed,
                        corrected_confidences(family, settings.correction));
    auto again = corrected.begin();
    for (auto& d : statistics.differences) {
      for (Measure measure : settings.measures) d[static_cast<size_t>(measure)] = *again++;
    }
  }
  for (size_t s = 0; s < systems; ++s) {
    double sum = 0;
    for (const ClusterScores& c : evaluation.clusters) sum += static_cast<double>(c.words[s]);
    statistics.mean_words.push_back(sum / static_cast<double>(evaluation.clusters.size()));
  }
  return statistics;
}

}  // namespace tessela
