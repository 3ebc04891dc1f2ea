// What a pair of sentences of two news texts share, as numbers a model
// weighs: the lexical measures (stemmed cosine, containment, overlap of
// words and of bigrams, length ratio, shared numbers and names, position)
// and the cues of the rarer relations (temporal expressions and tense,
// reporting verbs and quotation, negation, antonyms and conflicting
// numbers).
//
// A SentenceProfile is computed once per sentence; pair_features() then
// costs a pass over the two profiles' words. Features come in two vectors:
// symmetric ones (the same for (a, b) and (b, a)), which say whether and
// how two sentences are related, and antisymmetric ones (negated for (b,
// a)), which say which of them is the source of a directed relation.
//
// Threads: a Profiler holds a stemmer and serves one thread at a time;
// profiles and features are plain values.
#ifndef TESSELA_ANNOTATE_FEATURES_H_
#define TESSELA_ANNOTATE_FEATURES_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "evaluation/tokens.h"

namespace tessela {

struct SentenceProfile {
  int32_t document = 0;  // the document number
  int32_t sentence = 0;  // its line, from 1
  int32_t position = 0;  // from 0, among the document's sentences
  int32_t sentences_in_document = 0;
  int32_t words = 0;                 // every word, stop words included
  std::vector<std::string> stems;    // content words' stems, in order
  std::vector<std::string> folded;   // every word, lower-cased, in order
  std::vector<std::string> numbers;  // as written: "3.043", "1,5", "17"
  std::vector<std::string> names;    // capitalized words past the first, lower-cased
  int32_t temporal = 0;              // day, date and time-span words
  int32_t anteriority = 0;           // pluperfect auxiliaries, "antes", "passado", years
  int32_t future = 0;                // future and intention
  int32_t reporting = 0;             // reporting verbs, "segundo", "de acordo com"
  int32_t negation = 0;
  bool quotation = false;
};

inline constexpr size_t kSymmetricFeatures = 30;
inline constexpr size_t kDirectionFeatures = 11;

using SymmetricFeatures = std::array<double, kSymmetricFeatures>;
using DirectionFeatures = std::array<double, kDirectionFeatures>;

// The names of the features, in order, as a model file lists them.
const std::array<std::string_view, kSymmetricFeatures>& symmetric_feature_names();
const std::array<std::string_view, kDirectionFeatures>& direction_feature_names();

class Profiler {
 public:
  // Fails when the stemmer cannot be made.
  static Status create(Profiler& out);

  // The profile of a Windows-1252 sentence.
  SentenceProfile profile(std::string_view sentence);

 private:
  Tokenizer stems_;
};

struct PairFeatures {
  SymmetricFeatures symmetric{};
  DirectionFeatures direction{};  // seen from a as the source
};

// cluster_pairs: how many pairs the cluster has in all, which tells how
// likely any one of them is to be related (annotators relate a few dozen
// pairs whatever the cluster's size); 0 when unknown.
PairFeatures pair_features(const SentenceProfile& a, const SentenceProfile& b,
                           int64_t cluster_pairs = 0);

}  // namespace tessela

#endif  // TESSELA_ANNOTATE_FEATURES_H_
