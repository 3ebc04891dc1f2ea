// ROUGE-1, ROUGE-2, ROUGE-L, summary-level ROUGE-L and ROUGE-SU4 of one summary
// against one or more reference summaries, all tokenised with one
// Vocabulary.
//
// Pooled, each measure counts hits against every reference and pools them:
// recall = hits / the references' total size, precision = hits / (the
// summary's size x the number of references), F = 2PR / (P + R); each is 0
// where its denominator is. Size is the number of n-grams for ROUGE-N, of
// tokens for both ROUGE-Ls, of skip-bigrams and tokens for ROUGE-SU4. ROUGE-N
// hits are the clipped n-gram matches over the whole text (n-grams run across
// line ends). ROUGE-L (rouge-score's rougeL) hits the tokens of one longest
// common subsequence of the whole texts, line ends ignored. The
// summary-level ROUGE-L (rougeLsum, as rouge-score and ROUGE-1.5.5 have
// it) takes the lines as sentences: each reference sentence
// hits the union of its tokens that lie on a longest common subsequence
// with some summary sentence, each hit using up one occurrence of its token
// in the summary (every reference starts from all of them). ROUGE-SU4 counts
// the ordered pairs of tokens with at most 4 tokens between them (across
// line ends, as ROUGE-N) and the tokens themselves, clipped as ROUGE-N.
//
// The references may instead be taken one at a time: "mean" averages the
// recall, the precision and the F of each reference alone; "max" takes, per
// measure, the scores of the reference with the highest F (the first such).
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_EVALUATION_ROUGE_H_
#define TESSELA_EVALUATION_ROUGE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "evaluation/tokens.h"

namespace tessela {

// In the order every output lists them; a Measure is its index in Scores.
enum class Measure { kRouge1, kRouge2, kRougeL, kRougeLsum, kRougeSU4 };
inline constexpr std::array<Measure, 5> kAllMeasures = {
    Measure::kRouge1, Measure::kRouge2, Measure::kRougeL, Measure::kRougeLsum, Measure::kRougeSU4};
// The measures scored unless others are asked for: those of a table of
// multi-sentence summaries, the LCS taken sentence by sentence.
inline constexpr std::array<Measure, 3> kDefaultMeasures = {Measure::kRouge1, Measure::kRouge2,
                                                            Measure::kRougeLsum};
// "rouge1", "rouge2", "rougeL", "rougeLsum", "rougeSU4": rouge-score's
// names, which csv, json and --measures use.
std::string_view measure_key(Measure measure);
// "ROUGE-1", "ROUGE-2", "ROUGE-L", "ROUGE-Lsum", "ROUGE-SU4".
std::string_view measure_title(Measure measure);
// The measure of a key; nullopt for anything else.
std::optional<Measure> parse_measure(std::string_view key);

enum class ReferencesCombine { kPooled, kMean, kMax };
// "pooled", "mean", "max".
std::string_view combine_name(ReferencesCombine combine);
std::optional<ReferencesCombine> parse_combine(std::string_view name);

struct Score {
  double recall = 0;
  double precision = 0;
  double f = 0;
};

// The scores of a summary, indexed by Measure; a measure not asked for is 0.
using Scores = std::array<Score, kAllMeasures.size()>;

// The references of a cluster made ready to score many summaries against,
// each measure's keys counted once. The references must outlive the set;
// a set is read only, so threads may share it.
class ReferenceSet {
 public:
  // measures: those score() will be asked for.
  ReferenceSet(std::span<const TokenText> references, std::span<const Measure> measures);
  // The measures asked for (of those given above), the references combined
  // as asked.
  Scores score(const TokenText& summary, std::span<const Measure> measures,
               ReferencesCombine combine) const;

 private:
  std::vector<const TokenText*> texts_;
  std::array<std::vector<std::vector<uint64_t>>, kAllMeasures.size()> keys_;  // per reference
};

// One summary against its references, for outside callers: no program
// calls rouge_n, rouge_l, rouge_su4, rouge_all or rouge_scores (the
// evaluation scores many summaries against one ReferenceSet).
//
// Pooled over the references. n is 1 or 2.
Score rouge_n(const TokenText& summary, std::span<const TokenText> references, int n);
Score rouge_l(const TokenText& summary, std::span<const TokenText> references);
Score rouge_lsum(const TokenText& summary, std::span<const TokenText> references);
Score rouge_su4(const TokenText& summary, std::span<const TokenText> references);
// The default measures, pooled.
Scores rouge_all(const TokenText& summary, std::span<const TokenText> references);
// The measures asked for, the references combined as asked.
Scores rouge_scores(const TokenText& summary, std::span<const TokenText> references,
                    std::span<const Measure> measures, ReferencesCombine combine);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_ROUGE_H_
