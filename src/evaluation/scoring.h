// Everything that decides a score, gathered in one plain value so that
// every program that scores (tessela-eval, tessela-report) scores alike and
// says how: the measures, the tokens (stop words, stems), how references
// combine, how summaries are cut to a length, the bootstrap's resamples
// and seed.
//
// signature() names a setting as one line, in the manner of sacreBLEU's
// signatures, for a paper to print beside the score:
//
//   measures:rouge1+rouge2+rougeLsum|tok:alnum-lc|stem:none|stop:none|
//   refs:pooled|cut:none|corr:none|boot:1000|seed:20240917|version:1.2.0
//
// (one line, no break). Its fields are always the same and in that order;
// each value is written one way only (measures in their fixed order, the
// stop words by the SHA-256 of their sorted list), so two different
// settings never share a signature and the same settings, however the
// command line gave them, always do.
//
// Threads: a plain value and functions of it; safe from any thread.
#ifndef TESSELA_EVALUATION_SCORING_H_
#define TESSELA_EVALUATION_SCORING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/bootstrap.h"
#include "evaluation/rouge.h"
#include "evaluation/tokens.h"
#include "text/encoding.h"

namespace tessela {

inline constexpr int32_t kDefaultResamples = 1000;

enum class LengthRule {
  kNone,         // summaries are scored as they are
  kMaxWords,     // every summary cut to its first max_words words
  kEqualLength,  // per cluster, every system cut to the first system's words
};

// How the intervals of the paired comparisons (every later system against
// the first, on every measure: one family) are widened for their number.
enum class Correction {
  kNone,        // each at 95%
  kBonferroni,  // each at 1 - 0.05 / k, k the comparisons
  // Holm's step-down: the comparisons in order of their bootstrap p-value
  // (twice the smaller share of resamples on one side of 0, at 0 counted
  // on both), the i-th (from 0) at 1 - 0.05 / (k - i) while every one
  // before it excludes 0, and every one from the first that does not at
  // that one's confidence; an interval then excludes 0 exactly when Holm's
  // procedure rejects.
  kHolm,
};
// "none", "bonferroni", "holm".
std::string_view correction_name(Correction correction);
std::optional<Correction> parse_correction(std::string_view name);

struct ScoringSettings {
  // In the order of kAllMeasures, none twice, at least one.
  std::vector<Measure> measures{kDefaultMeasures.begin(), kDefaultMeasures.end()};
  TokenizerOptions tokens;  // stop words and stemming
  ReferencesCombine combine = ReferencesCombine::kPooled;
  LengthRule length = LengthRule::kNone;
  int32_t max_words = 0;  // with kMaxWords: at least 1
  // With a length rule: a summary shorter than the length is continued
  // from its own run's final ranking (the sentences it did not take,
  // whole, in ranking order), a baseline in its own order, before the cut,
  // so that every system is scored at the length.
  bool fill = false;
  Correction correction = Correction::kNone;
  int32_t resamples = kDefaultResamples;
  uint64_t seed = kBootstrapSeed;
  // How the summaries, the references, the stop words and the texts are
  // stored (decode_text), but for a run's summaries when its record says
  // how it wrote them. Not in the signature: like the folders, it says
  // where the text comes from, not how it is scored; read right, the same
  // text scores the same.
  TextEncoding encoding = TextEncoding::kWindows1252;
};

// The one line that names settings (above).
std::string signature(const ScoringSettings& settings);

// The SHA-256 of the stop words, sorted, each followed by LF; "" when there
// are none.
std::string stopwords_sha256(const TokenizerOptions& tokens);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_SCORING_H_
