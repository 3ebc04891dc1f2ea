/*
 * Builds the one line that identifies a set of scoring settings, and maps corrections to and from
 * their names. signature() joins the names of the measures, the combination and the correction
 * with a digest of the stop words. No state is kept between calls.
 */
#include "evaluation/scoring.h"

#include <algorithm>

#include "base/sha256.h"
#include "base/version.h"

namespace tessela {

std::string stopwords_sha256(const TokenizerOptions& tokens) {
  if (tokens.stopwords.empty()) return "";
  // The set iterates in no fixed order, so without sorting equal lists could hash differently.
  std::vector<std::string> sorted(tokens.stopwords.begin(), tokens.stopwords.end());
  std::sort(sorted.begin(), sorted.end());
  std::string list;
  // The LF keeps word boundaries in the hash: "ab", "c" differs from "a", "bc".
  for (const std::string& w : sorted) list += w + "\n";
  return sha256_hex(list);
}

std::string_view correction_name(Correction correction) {
  switch (correction) {
    case Correction::kNone: return "none";
    case Correction::kBonferroni: return "bonferroni";
    case Correction::kHolm: return "holm";
  }
  return "";
}

std::optional<Correction> parse_correction(std::string_view name) {
  // A new Correction must be added here too, or its name will not parse.
  for (Correction c : {Correction::kNone, Correction::kBonferroni, Correction::kHolm}) {
    if (correction_name(c) == name) return c;
  }
  return std::nullopt;
}

std::string signature(const ScoringSettings& settings) {
  std::string measures;
  // Walking kAllMeasures makes order and repeats in settings irrelevant: {kRougeL, kRouge1} gives
  // "rouge1+rougeL".
  for (Measure m : kAllMeasures) {
    if (std::find(settings.measures.begin(), settings.measures.end(), m) !=
        settings.measures.end()) {
      measures += (measures.empty() ? "" : "+") + std::string(measure_key(m));
    }
  }
  const std::string stop = stopwords_sha256(settings.tokens);
  std::string cut = "none";
  if (settings.length == LengthRule::kMaxWords) {
    cut = "words-" + std::to_string(settings.max_words);
  } else if (settings.length == LengthRule::kEqualLength) {
    cut = "first-system";
  }
  // fill shows only under a length rule; with kNone the field stays "cut:none".
  return "measures:" + measures +
         "|tok:alnum-lc|stem:" + (settings.tokens.stem ? "snowball-pt" : "none") +
         "|stop:" + (stop.empty() ? "none" : "sha256-" + stop) +
         "|refs:" + std::string(combine_name(settings.combine)) +
         (settings.fill && settings.length != LengthRule::kNone ? "|fill:" : "|cut:") + cut +
         "|corr:" + std::string(correction_name(settings.correction)) +
         "|boot:" + std::to_string(settings.resamples) + "|seed:" + std::to_string(settings.seed) +
         "|version:" + std::string(tessela_version());
}

}  // namespace tessela
