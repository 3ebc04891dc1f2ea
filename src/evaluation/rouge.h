// ROUGE-1, ROUGE-2 and summary-level ROUGE-L of one summary against one or
// more reference summaries, all tokenised with one Vocabulary.
//
// Each measure counts hits against every reference and pools them:
// recall = hits / the references' total size, precision = hits / (the
// summary's size x the number of references), F = 2PR / (P + R); each is 0
// where its denominator is. Size is the number of n-grams for ROUGE-N and of
// tokens for ROUGE-L. ROUGE-N hits are the clipped n-gram matches over the
// whole text (n-grams run across line ends). ROUGE-L takes the lines as
// sentences: each reference sentence hits the union of its tokens that lie
// on a longest common subsequence with some summary sentence, each hit using
// up one occurrence of its token in the summary (every reference starts
// from all of them).
#ifndef TESSELA_EVALUATION_ROUGE_H_
#define TESSELA_EVALUATION_ROUGE_H_

#include <array>
#include <span>
#include <string_view>

#include "evaluation/tokens.h"

namespace tessela {

enum class Measure { kRouge1, kRouge2, kRougeL };
inline constexpr std::array<Measure, 3> kMeasures = {Measure::kRouge1, Measure::kRouge2,
                                                     Measure::kRougeL};
// "rouge1", "rouge2", "rougeL": the names csv and json use.
std::string_view measure_key(Measure measure);
// "ROUGE-1", "ROUGE-2", "ROUGE-L".
std::string_view measure_title(Measure measure);

struct Score {
  double recall = 0;
  double precision = 0;
  double f = 0;
};

// The three measures of a summary, in kMeasures order.
using Scores = std::array<Score, kMeasures.size()>;

// n is 1 or 2.
Score rouge_n(const TokenText& summary, std::span<const TokenText> references, int n);
Score rouge_l(const TokenText& summary, std::span<const TokenText> references);
Scores rouge_all(const TokenText& summary, std::span<const TokenText> references);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_ROUGE_H_
