#include "evaluation/baselines.h"

#include <algorithm>
#include <numeric>

#include "base/strings.h"
#include "base/words.h"
#include "evaluation/bootstrap.h"

namespace tessela {

namespace {

// The digits after the first character of a text's file name; nullopt
// when there are none or they do not fit.
std::optional<int32_t> document_number(std::string_view name) {
  size_t end = 1;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  if (end == 1) return std::nullopt;
  return parse_int32(name.substr(1, end - 1));
}

// Gains below this are rounding, not recall: a tie, or no gain at all.
constexpr double kNoGain = 1e-12;

// ROUGE-1 recall of a growing summary against each reference, kept as
// counts so that the gain of one more sentence costs its tokens alone.
class RecallTracker {
 public:
  RecallTracker(std::span<const TokenText> references, ReferencesCombine combine)
      : combine_(combine) {
    for (const TokenText& r : references) {
      std::vector<int32_t>& counts = wanted_.emplace_back();
      for (Token t : r.flattened()) {
        if (static_cast<size_t>(t) >= counts.size()) counts.resize(static_cast<size_t>(t) + 1, 0);
        ++counts[static_cast<size_t>(t)];
        size_t needed = static_cast<size_t>(t) + 1;
        if (needed > taken_.size()) taken_.resize(needed, 0);
      }
      sizes_.push_back(static_cast<int64_t>(r.size()));
    }
    hits_.assign(wanted_.size(), 0);
    extra_.assign(taken_.size(), 0);
  }

  // The recall with sentence added; the sentence is not taken.
  double recall_with(const TokenSentence& sentence) {
    gains_.assign(wanted_.size(), 0);
    for (Token t : sentence) {
      const size_t k = static_cast<size_t>(t);
      if (k >= taken_.size()) continue;  // in no reference
      for (size_t r = 0; r < wanted_.size(); ++r) {
        if (k < wanted_[r].size() && taken_[k] + extra_[k] < wanted_[r][k]) ++gains_[r];
      }
      ++extra_[k];
      touched_.push_back(k);
    }
    for (size_t k : touched_) extra_[k] = 0;
    touched_.clear();
    return combined(gains_);
  }

  void take(const TokenSentence& sentence) {
    for (Token t : sentence) {
      const size_t k = static_cast<size_t>(t);
      if (k >= taken_.size()) continue;
      for (size_t r = 0; r < wanted_.size(); ++r) {
        if (k < wanted_[r].size() && taken_[k] < wanted_[r][k]) ++hits_[r];
      }
      ++taken_[k];
    }
  }

  double recall() { return combined(std::vector<int64_t>(wanted_.size(), 0)); }

 private:
  double combined(const std::vector<int64_t>& gains) const {
    auto ratio = [](int64_t part, int64_t whole) {
      return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    };
    if (combine_ == ReferencesCombine::kPooled) {
      int64_t hits = 0, size = 0;
      for (size_t r = 0; r < hits_.size(); ++r) hits += hits_[r] + gains[r], size += sizes_[r];
      return ratio(hits, size);
    }
    double sum = 0, best = 0;
    for (size_t r = 0; r < hits_.size(); ++r) {
      double v = ratio(hits_[r] + gains[r], sizes_[r]);
      sum += v;
      best = std::max(best, v);
    }
    if (combine_ == ReferencesCombine::kMax) return best;
    return hits_.empty() ? 0.0 : sum / static_cast<double>(hits_.size());
  }

  ReferencesCombine combine_;
  std::vector<std::vector<int32_t>> wanted_;  // per reference, per token
  std::vector<int64_t> sizes_;
  std::vector<int64_t> hits_;
  std::vector<int32_t> taken_;  // per token, in the summary so far
  std::vector<int32_t> extra_;  // scratch: per token, in the sentence weighed
  std::vector<size_t> touched_;
  std::vector<int64_t> gains_;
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
    texts.files.push_back(std::move(lines));
  }
  return Status();
}

std::vector<size_t> lead_sentences(const ClusterTexts& texts, int64_t length) {
  // The sentences of each document, in order; a document's k-th is taken
  // in round k.
  std::vector<std::vector<size_t>> by_document;
  for (size_t i = 0; i < texts.sentences.size(); ++i) {
    if (i == 0 || texts.sentences[i].file != texts.sentences[i - 1].file) {
      by_document.emplace_back();
    }
    by_document.back().push_back(i);
  }
  std::vector<size_t> taken;
  int64_t words = 0;
  for (size_t round = 0; words < length; ++round) {
    bool any = false;
    for (const std::vector<size_t>& document : by_document) {
      if (round >= document.size() || words >= length) continue;
      taken.push_back(document[round]);
      words += texts.sentences[document[round]].words;
      any = true;
    }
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
    std::swap(order[i - 1], order[static_cast<size_t>(uniform_below(rng, i))]);
  }
  std::vector<size_t> taken;
  int64_t words = 0;
  for (size_t i : order) {
    if (words >= length) break;
    taken.push_back(i);
    words += texts.sentences[i].words;
  }
  return taken;
}

std::vector<size_t> oracle_sentences(ClusterTexts& texts, Tokenizer& tokenizer,
                                     Vocabulary& vocabulary, std::span<const TokenText> references,
                                     ReferencesCombine combine, int64_t length) {
  RecallTracker recall(references, combine);
  std::vector<bool> used(texts.sentences.size(), false);
  std::vector<size_t> taken;
  int64_t words = 0;
  while (words < length) {
    const double now = recall.recall();
    double best_gain = kNoGain;
    std::optional<size_t> best;
    // In document and line order, so that the first of equal gains wins.
    for (size_t i = 0; i < texts.sentences.size(); ++i) {
      if (used[i]) continue;
      const double gain = recall.recall_with(texts.tokens(i, tokenizer, vocabulary)) - now;
      if (gain > best_gain + kNoGain || (!best && gain > kNoGain)) {
        best_gain = gain;
        best = i;
      }
    }
    if (!best) break;
    used[*best] = true;
    recall.take(texts.tokens(*best, tokenizer, vocabulary));
    taken.push_back(*best);
    words += texts.sentences[*best].words;
  }
  return taken;
}

std::mt19937_64 cluster_draws(uint64_t seed, int32_t cluster) {
  // splitmix64 of the seed and the cluster: nearby seeds and clusters give
  // unrelated draws.
  const uint64_t n = static_cast<uint64_t>(static_cast<uint32_t>(cluster)) + 1;
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL * n;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return std::mt19937_64(z ^ (z >> 31));
}

}  // namespace tessela
