#include "evaluation/baselines.h"

#include <algorithm>
#include <numeric>

#include "base/strings.h"
#include "base/words.h"
#include "evaluation/bootstrap.h"
#include "evaluation/cut.h"

namespace tessela {

namespace {

// The digits after the first character of a text's file name; nullopt
// when there are none or they do not fit.
std::optional<int32_t> document_number(std::string_view name) {
  // The character at index 0 is passed over whatever it is: "D12.txt" gives 12, "12" gives 2, and
  // an empty or one-character name gives nothing.
  size_t end = 1;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  if (end == 1) return std::nullopt;
  return parse_int32(name.substr(1, end - 1));
}

// Gains below this are rounding, not a gain: a tie, or no gain at all.
constexpr double kNoGain = 1e-12;
// Rounds of adding, swapping and moving before the search stops where it is; on
// clusters of a few dozen sentences it settles in two or three.
constexpr int kSearchRounds = 8;

// The upper bound's search: which whole sentences, in which order, give
// the summary that, cut to the length as every system is, has the largest
// sum of the F of the measures scored.
class OracleSearch {
 public:
  OracleSearch(ClusterTexts& texts, Tokenizer& tokenizer, Vocabulary& vocabulary,
               const ReferenceSet& references, std::span<const Measure> measures,
               ReferencesCombine combine, int64_t length)
      : texts_(texts),
        tokenizer_(tokenizer),
        vocabulary_(vocabulary),
        references_(references),
        measures_(measures),
        combine_(combine),
        length_(length),
        used_(texts.sentences.size(), false) {}

  std::vector<size_t> run(bool fill) {
    now_ = value(taken_);
    for (int round = 0; round < kSearchRounds; ++round) {
      const bool added = add(fill);
      const bool swapped = swap();
      const bool moved = move();
      if (!added && !swapped && !moved) break;
    }
    return taken_;
  }

 private:
  // The objective of sentences taken in this order, cut to the length.
  double value(const std::vector<size_t>& taken) {
    TokenText text;
    int64_t left = length_;
    for (size_t i : taken) {
      if (left <= 0) break;
      const TextSentence& s = texts_.sentences[i];
      if (s.words <= left) {
        text.sentences.push_back(texts_.tokens(i, tokenizer_, vocabulary_));
      } else {
        const std::string_view line = s.text;
        text.sentences.push_back(
            tokenizer_.sentence(cut_to_words({&line, 1}, left)[0], vocabulary_));
      }
      left -= s.words;
    }
    double sum = 0;
    const Scores scores = references_.score(text, measures_, combine_);
    for (Measure m : measures_) sum += scores[static_cast<size_t>(m)].f;
    return sum;
  }

  int64_t words() const {
    int64_t w = 0;
    for (size_t i : taken_) w += texts_.sentences[i].words;
    return w;
  }

  // Takes, while the length is not reached, the sentence of the largest
  // gain per word it brings into the cut summary (the earlier on a tie):
  // the longest sentence would otherwise win on gain alone and be cut.
  // Stops when none gains, unless fill, which goes on to the length.
  bool add(bool fill) {
    bool any = false;
    for (int64_t w = words(); w < length_; w = words()) {
      std::optional<size_t> best;
      double best_ratio = 0, best_value = 0;
      for (size_t i = 0; i < texts_.sentences.size(); ++i) {
        const int32_t own = texts_.sentences[i].words;
        if (used_[i] || own <= 0) continue;
        taken_.push_back(i);
        const double v = value(taken_);
        taken_.pop_back();
        const double gain = v - now_;
        if (!fill && gain <= kNoGain) continue;
        const double ratio = gain / static_cast<double>(std::min<int64_t>(own, length_ - w));
        if (!best || ratio > best_ratio + kNoGain) {
          best = i;
          best_ratio = ratio;
          best_value = v;
        }
      }
      if (!best) break;
      taken_.push_back(*best);
      used_[*best] = true;
      now_ = best_value;
      any = true;
    }
    return any;
  }

  // Replaces a sentence taken by one not taken wherever that raises the
  // objective, until no single replacement does.
  bool swap() {
    bool any = false;
    for (size_t k = 0; k < taken_.size(); ++k) {
      for (size_t i = 0; i < texts_.sentences.size(); ++i) {
        if (used_[i] || texts_.sentences[i].words <= 0) continue;
        const size_t was = taken_[k];
        taken_[k] = i;
        const double v = value(taken_);
        if (v > now_ + kNoGain) {
          used_[was] = false;
          used_[i] = true;
          now_ = v;
          any = true;
        } else {
          taken_[k] = was;
        }
      }
    }
    return any;
  }

  // Moves a sentence taken to another place among them wherever that
  // raises the objective: the order decides which sentence the cut
  // shortens, and ROUGE-L over the whole text counts the order itself.
  bool move() {
    bool any = false;
    for (size_t from = 0; from < taken_.size(); ++from) {
      for (size_t to = 0; to < taken_.size(); ++to) {
        if (to == from) continue;
        std::vector<size_t> moved = taken_;
        const size_t sentence = moved[from];
        moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(from));
        moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(to), sentence);
        const double v = value(moved);
        if (v > now_ + kNoGain) {
          taken_ = std::move(moved);
          now_ = v;
          any = true;
        }
      }
    }
    return any;
  }

  ClusterTexts& texts_;
  Tokenizer& tokenizer_;
  Vocabulary& vocabulary_;
  const ReferenceSet& references_;
  std::span<const Measure> measures_;
  ReferencesCombine combine_;
  int64_t length_;
  std::vector<bool> used_;
  std::vector<size_t> taken_;
  double now_ = 0;
};

}  // namespace

std::string_view baseline_name(Baseline baseline) {
  switch (baseline) {
    case Baseline::kLead: return "lead";
    case Baseline::kRandom: return "random";
    case Baseline::kOracle: return "oracle";
  }
  return "";
}

std::optional<Baseline> parse_baseline(std::string_view name) {
  // Going through baseline_name keeps the spellings in one place; a new baseline must be added to
  // this list as well to be parsed.
  for (Baseline b : {Baseline::kLead, Baseline::kRandom, Baseline::kOracle}) {
    if (baseline_name(b) == name) return b;
  }
  return std::nullopt;
}

const TokenSentence& ClusterTexts::tokens(size_t i, Tokenizer& tokenizer, Vocabulary& vocabulary) {
  if (tokens_.size() < sentences.size()) tokens_.resize(sentences.size());
  if (!tokens_[i]) tokens_[i] = tokenizer.sentence(sentences[i].text, vocabulary);
  return *tokens_[i];
}

Status read_cluster_texts(const std::string& folder, uint64_t max_bytes, TextEncoding encoding,
                          Diagnostics& diagnostics, ClusterTexts& texts) {
  // This also drops cached tokens, which belong to the old sentences.
  texts = ClusterTexts();
  std::vector<std::string> paths;
  if (Status s = list_visible_files(folder, paths); !s.ok()) {
    return s.context(quoted_path(folder) + ": cannot read the texts for the baselines");
  }
  struct Document {
    int32_t number;
    std::string path;
  };
  std::vector<Document> documents;
  for (std::string& path : paths) {
    std::optional<int32_t> number = document_number(path.substr(folder.size()));
    if (!number) {
      diagnostics.warn(quoted_path(path) +
                       ": no document number after its first character; the baselines leave "
                       "it out");
      continue;
    }
    documents.push_back({*number, std::move(path)});
  }
  if (documents.empty()) {
    return Status::Error(quoted_path(folder) + ": the folder holds no text for the baselines");
  }
  // Files with the same number keep the order in which they were listed.
  std::stable_sort(documents.begin(), documents.end(),
                   [](const Document& a, const Document& b) { return a.number < b.number; });
  for (const Document& d : documents) {
    std::string bytes;
    if (Status s = read_text(d.path, max_bytes, encoding, diagnostics, bytes); !s.ok()) {
      return s.context("cannot read the text").in_file(d.path);
    }
    auto lines = std::make_unique<TextLines>(std::move(bytes));
    for (size_t k = 0; k < lines->count(); ++k) {
      std::string_view line = lines->line(k);
      if (line.empty()) continue;
      texts.sentences.push_back(
          {texts.files.size(), d.number, static_cast<int32_t>(k + 1), line, WordsinString(line)});
    }
    // The sentences above already carry the index the file gets here. Moving the pointer leaves
    // the TextLines where it is, so their views stay valid.
    texts.files.push_back(std::move(lines));
  }
  return Status();
}

std::vector<size_t> lead_sentences(const ClusterTexts& texts, int64_t length) {
  // The sentences of each document, in order; a document's k-th is taken
  // in round k.
  std::vector<std::vector<size_t>> by_document;
  for (size_t i = 0; i < texts.sentences.size(); ++i) {
    // Split by file, not by document number, since two files may share a number.
    if (i == 0 || texts.sentences[i].file != texts.sentences[i - 1].file) {
      by_document.emplace_back();
    }
    by_document.back().push_back(i);
  }
  std::vector<size_t> taken;
  int64_t words = 0;
  // With sentences of 10 and 10 words in one document, 15 in another and a length of 30, round 0
  // takes 10 + 15 = 25 and round 1 adds 10, ending at 35.
  for (size_t round = 0; words < length; ++round) {
    bool any = false;
    for (const std::vector<size_t>& document : by_document) {
      if (round >= document.size() || words >= length) continue;
      taken.push_back(document[round]);
      words += texts.sentences[document[round]].words;
      any = true;
    }
    // Every document is used up, so the texts are shorter than the length.
    if (!any) break;
  }
  return taken;
}

std::vector<size_t> random_sentences(const ClusterTexts& texts, int64_t length,
                                     std::mt19937_64& rng) {
  std::vector<size_t> order(texts.sentences.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Fisher-Yates, drawn by rejection so that every library shuffles alike.
  for (size_t i = order.size(); i > 1; --i) {
    // Places from i on are settled; the draw chooses which of the first i entries goes to place i
    // - 1, possibly the one already there.
    std::swap(order[i - 1], order[static_cast<size_t>(uniform_below(rng, i))]);
  }
  std::vector<size_t> taken;
  int64_t words = 0;
  for (size_t i : order) {
    // Tested before taking, so the last sentence may pass the length, and a length of 0 takes
    // none.
    if (words >= length) break;
    taken.push_back(i);
    words += texts.sentences[i].words;
  }
  return taken;
}

std::vector<size_t> oracle_sentences(ClusterTexts& texts, Tokenizer& tokenizer,
                                     Vocabulary& vocabulary, const ReferenceSet& references,
                                     std::span<const Measure> measures, ReferencesCombine combine,
                                     int64_t length, bool fill) {
  return OracleSearch(texts, tokenizer, vocabulary, references, measures, combine, length)
      .run(fill);
}

std::mt19937_64 cluster_draws(uint64_t seed, int32_t cluster) {
  // splitmix64 of the seed and the cluster: nearby seeds and clusters give
  // unrelated draws.
  const uint64_t n = static_cast<uint64_t>(static_cast<uint32_t>(cluster)) + 1;
  // n is 1 for cluster 0 and 2^32 for cluster -1, never 0, so the seed is always shifted. The
  // arithmetic wraps modulo 2^64; as the multipliers are odd and the xor-shifts reversible,
  // different clusters under one seed end in different values.
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL * n;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return std::mt19937_64(z ^ (z >> 31));
}

}  // namespace tessela
