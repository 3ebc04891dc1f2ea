// The systems every paper's table has beside its own, built from a
// cluster's texts at a length: lead, random and the extractive upper bound
// (oracle).
//
// Their sentences are the non-empty lines of the cluster's segmented texts,
// the documents in the order of their number (the digits after the first
// character of the file name), the lines in file order. Each baseline takes
// whole sentences while its words (WordsinString, as the word budget counts
// them) are below the length; the caller then cuts the last one to the
// length.
//
// - lead: the first sentence of each document, then the second of each,
//   and so on;
// - random: a seeded draw, the sentences in an order shuffled by the draw;
//   the baseline's score is the mean over kRandomDraws draws;
// - oracle, the extractive upper bound: the whole sentences, in an order,
//   whose summary cut to the length scores the largest sum of the F of the
//   measures scored (references combined as the scoring combines them),
//   searched for by taking again and again the sentence of the largest
//   gain per word it brings (ties to the earlier document, then line),
//   then replacing one sentence by another while that gains, then moving
//   one to another place among them while that gains (the order decides
//   the cut, and ROUGE-L over the whole text counts it), and again until
//   none gains. The result is a local maximum: no single sentence added,
//   swapped or moved raises it. It is not proven the best summary, so a
//   system may score above it in a cluster, and on one measure alone a
//   system may beat it where it trades that measure for the others. It
//   stops short of the length when no sentence gains, unless filling.
//
// Threads: functions of their arguments and the file system; the oracle uses
// the Tokenizer it is given, which serves one thread at a time (tokens.h).
#ifndef TESSELA_EVALUATION_BASELINES_H_
#define TESSELA_EVALUATION_BASELINES_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "evaluation/rouge.h"
#include "evaluation/tokens.h"
#include "files/text_file.h"
#include "text/encoding.h"

namespace tessela {

enum class Baseline { kLead, kRandom, kOracle };
// "lead", "random", "oracle": the option's values and the systems' names.
std::string_view baseline_name(Baseline baseline);
std::optional<Baseline> parse_baseline(std::string_view name);

inline constexpr int kRandomDraws = 10;

// A sentence the baselines may take.
struct TextSentence {
  size_t file = 0;        // index into ClusterTexts::files
  int32_t document = 0;   // its number
  int32_t line = 0;       // counted from 1
  std::string_view text;  // into ClusterTexts::files
  int32_t words = 0;
};

struct ClusterTexts {
  std::vector<std::unique_ptr<TextLines>> files;  // what the sentences view
  std::vector<TextSentence> sentences;            // in the order above

  // The tokens of sentence i, made on first asking (lead and random take a
  // few sentences of texts far longer), always with the same tokenizer and
  // vocabulary; valid while the object lives.
  const TokenSentence& tokens(size_t i, Tokenizer& tokenizer, Vocabulary& vocabulary);

 private:
  std::vector<std::optional<TokenSentence>> tokens_;
};

// Reads the texts of folder (which ends with '/'), written in encoding. A
// file without a document number is warned of and left out. Fails, naming
// the folder or the file, when the folder cannot be listed, holds no text,
// or a text cannot be read.
Status read_cluster_texts(const std::string& folder, uint64_t max_bytes, TextEncoding encoding,
                          Diagnostics& diagnostics, ClusterTexts& texts);

// The sentences each baseline takes, as indexes into texts.sentences, in
// the order taken; length is at least 0. With fill, lead and random take
// as they do without it, already filling to the length.
std::vector<size_t> lead_sentences(const ClusterTexts& texts, int64_t length);
std::vector<size_t> random_sentences(const ClusterTexts& texts, int64_t length,
                                     std::mt19937_64& rng);
std::vector<size_t> oracle_sentences(ClusterTexts& texts, Tokenizer& tokenizer,
                                     Vocabulary& vocabulary, const ReferenceSet& references,
                                     std::span<const Measure> measures, ReferencesCombine combine,
                                     int64_t length, bool fill);

// The random draws of a cluster: the same seed and cluster give the same
// draws, whatever other clusters are scored.
std::mt19937_64 cluster_draws(uint64_t seed, int32_t cluster);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_BASELINES_H_
