#include "evaluation/rouge.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessela {

namespace {

Score score_of(int64_t hits, int64_t summary_size, int64_t reference_size, size_t references) {
  auto ratio = [](int64_t part, int64_t whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  };
  Score s;
  s.recall = ratio(hits, reference_size);
  s.precision = ratio(hits, summary_size * static_cast<int64_t>(references));
  if (s.recall + s.precision > 0) s.f = 2 * s.precision * s.recall / (s.precision + s.recall);
  return s;
}

// The n-grams of the whole text, each packed into one number, sorted.
std::vector<uint64_t> ngram_keys(const TokenText& text, int n) {
  std::vector<Token> t = text.flattened();
  std::vector<uint64_t> keys;
  for (size_t i = 0; i + static_cast<size_t>(n) <= t.size(); ++i) {
    uint64_t key = static_cast<uint32_t>(t[i]);
    if (n == 2) key = key << 32 | static_cast<uint32_t>(t[i + 1]);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

constexpr size_t kSkipGap = 4;
// Tokens are never negative, so a packed pair never has the top bit set.
constexpr uint64_t kUnigramKey = uint64_t{1} << 63;

// The skip-bigrams of the whole text (pairs at most kSkipGap tokens apart)
// and its unigrams, each packed into one number, sorted.
std::vector<uint64_t> skip_keys(const TokenText& text) {
  std::vector<Token> t = text.flattened();
  std::vector<uint64_t> keys;
  for (size_t i = 0; i < t.size(); ++i) {
    keys.push_back(kUnigramKey | static_cast<uint32_t>(t[i]));
    for (size_t j = i + 1; j < t.size() && j <= i + kSkipGap + 1; ++j) {
      keys.push_back(uint64_t{static_cast<uint32_t>(t[i])} << 32 | static_cast<uint32_t>(t[j]));
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The sum over distinct keys of the smaller of the two counts.
int64_t clipped_matches(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  int64_t hits = 0;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] < b[j]) {
      ++i;
    } else if (b[j] < a[i]) {
      ++j;
    } else {
      ++hits, ++i, ++j;
    }
  }
  return hits;
}

// The bits set in x, without the CPU's instruction, which the build does
// not assume.
int64_t bits_set(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int64_t>((x * 0x0101010101010101ULL) >> 56);
}

// A summary as the bit-parallel LCS reads it: each distinct token of the
// summary has a slot, and each sentence c the mask, per slot, of the
// positions of c that hold that token (bit k % 64 of word k / 64 for
// position k).
class SummaryMasks {
 public:
  explicit SummaryMasks(const TokenText& summary) {
    for (const TokenSentence& c : summary.sentences) {
      for (Token t : c) {
        const size_t k = static_cast<size_t>(t);
        if (k >= slots_.size()) slots_.resize(k + 1, -1);
        if (slots_[k] < 0) slots_[k] = static_cast<int32_t>(distinct_++);
      }
    }
    for (const TokenSentence& c : summary.sentences) {
      const size_t words = (c.size() + 63) / 64;
      starts_.push_back(masks_.size());
      words_.push_back(words);
      masks_.resize(masks_.size() + distinct_ * words, 0);
      for (size_t k = 0; k < c.size(); ++k) {
        const size_t at = starts_.back() + static_cast<size_t>(slot(c[k])) * words + k / 64;
        masks_[at] |= uint64_t{1} << (k % 64);
      }
    }
  }

  // The slot of t; -1 when the summary does not hold it.
  int32_t slot(Token t) const {
    const size_t k = static_cast<size_t>(t);
    return k < slots_.size() ? slots_[k] : -1;
  }
  size_t words(size_t sentence) const { return words_[sentence]; }
  // The mask of slot in sentence.
  const uint64_t* mask(size_t sentence, int32_t slot) const {
    return &masks_[starts_[sentence] + static_cast<size_t>(slot) * words_[sentence]];
  }

 private:
  std::vector<int32_t> slots_;  // by token
  size_t distinct_ = 0;
  std::vector<size_t> starts_, words_;  // per sentence
  std::vector<uint64_t> masks_;
};

// Sets on_lcs[i] for each position i of r on the longest common subsequence
// of r and c that the walk back from the end of the LCS table finds, taking
// a match where there is one, else the left cell when it is greater than
// the upper one, else the upper one. The table is not stored: row i is kept
// as the mask of the columns where it grows by 1 (a row never grows by
// more), computed a word of 64 columns at a time (Hyyro's bit-parallel
// LCS), and a cell is the count of those bits to its left. rows is scratch
// space, kept by the caller across pairs.
// r_slots holds the summary slot of each token of r; c is sentence
// sentence of the summary.
void mark_lcs(const TokenSentence& r, const std::vector<int32_t>& r_slots, const TokenSentence& c,
              const SummaryMasks& masks, size_t sentence, std::vector<uint64_t>& rows,
              std::vector<char>& on_lcs) {
  const size_t m = r.size(), n = c.size(), words = masks.words(sentence);
  if (m == 0 || n == 0) return;
  const uint64_t last_word = n % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (n % 64)) - 1;
  // v: the columns where the row does not grow; row i's growth is ~v.
  std::vector<uint64_t> v(words, ~uint64_t{0});
  v[words - 1] &= last_word;
  rows.assign((m + 1) * words, 0);
  for (size_t i = 1; i <= m; ++i) {
    if (r_slots[i - 1] >= 0) {
      const uint64_t* pm = masks.mask(sentence, r_slots[i - 1]);
      uint64_t carry = 0;
      for (size_t w = 0; w < words; ++w) {
        const uint64_t u = v[w] & pm[w];
        const uint64_t sum = v[w] + u;
        const uint64_t total = sum + carry;
        carry = (sum < v[w]) | (total < sum);
        v[w] = total | (v[w] ^ u);  // (v + u) | (v - u), u a subset of v
      }
      v[words - 1] &= last_word;
    }
    for (size_t w = 0; w < words; ++w) rows[i * words + w] = ~v[w];
    rows[i * words + words - 1] &= last_word;
  }
  // The cell (i, j): the growth of row i over its first j columns.
  auto cell = [&rows, words](size_t i, size_t j) {
    const uint64_t* row = &rows[i * words];
    int64_t value = 0;
    for (size_t w = 0; w < j / 64; ++w) value += bits_set(row[w]);
    if (j % 64 != 0) value += bits_set(row[j / 64] & ((uint64_t{1} << (j % 64)) - 1));
    return value;
  };
  auto grows = [&rows, words](size_t i, size_t column) {
    return static_cast<int64_t>(rows[i * words + column / 64] >> (column % 64) & 1);
  };
  // here = (i, j) and up = (i - 1, j) follow the walk: a step left takes
  // one column's growth off both, a step up or a match counts a row anew.
  size_t i = m, j = n;
  int64_t here = cell(i, j), up = cell(i - 1, j);
  while (i > 0 && j > 0) {
    if (r[i - 1] == c[j - 1]) {
      on_lcs[i - 1] = 1;
      --i, --j;
      here -= 1;
      if (i > 0) up = cell(i - 1, j);
    } else if (const int64_t left = here - grows(i, j - 1); left > up) {
      here = left;  // left: drop a summary token
      up -= grows(i - 1, j - 1);
      --j;
    } else {
      here = up;  // up
      --i;
      if (i > 0) up = cell(i - 1, j);
    }
  }
}

// The keys a measure counts in a text; the ROUGE-Ls have none (they count
// tokens on common subsequences).
std::vector<uint64_t> keys_of(Measure measure, const TokenText& text) {
  switch (measure) {
    case Measure::kRouge1: return ngram_keys(text, 1);
    case Measure::kRouge2: return ngram_keys(text, 2);
    case Measure::kRougeSU4: return skip_keys(text);
    case Measure::kRougeL:
    case Measure::kRougeLsum: break;
  }
  return {};
}

bool is_lcs(Measure measure) {
  return measure == Measure::kRougeL || measure == Measure::kRougeLsum;
}

// The length of a longest common subsequence of a and b, a row of the
// table at a time.
int64_t lcs_length(const std::vector<Token>& a, const std::vector<Token>& b) {
  std::vector<int32_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
  for (Token t : a) {
    for (size_t j = 1; j <= b.size(); ++j) {
      next[j] = t == b[j - 1] ? row[j - 1] + 1 : std::max(row[j], next[j - 1]);
    }
    std::swap(row, next);
  }
  return row[b.size()];
}

// A summary's hits against each reference alone, and the sizes.
struct Counts {
  std::vector<int64_t> hits;   // per reference
  std::vector<int64_t> sizes;  // per reference
  int64_t summary_size = 0;
};

// ROUGE-L's hits of summary against each reference: the whole texts as
// one sequence each.
Counts whole_lcs_counts(const TokenText& summary, std::span<const TokenText* const> references) {
  const std::vector<Token> s = summary.flattened();
  Counts counts;
  counts.summary_size = static_cast<int64_t>(s.size());
  for (const TokenText* reference : references) {
    const std::vector<Token> r = reference->flattened();
    counts.hits.push_back(lcs_length(r, s));
    counts.sizes.push_back(static_cast<int64_t>(r.size()));
  }
  return counts;
}

// The summary-level ROUGE-L's hits of summary against each reference.
Counts lcs_counts(const TokenText& summary, std::span<const TokenText* const> references) {
  // How often each token occurs in the summary: the hits each reference may use.
  std::vector<int32_t> occurrences;
  for (const TokenSentence& sentence : summary.sentences) {
    for (Token t : sentence) {
      if (static_cast<size_t>(t) >= occurrences.size()) occurrences.resize(t + 1, 0);
      ++occurrences[t];
    }
  }
  Counts counts;
  counts.summary_size = static_cast<int64_t>(summary.size());
  const SummaryMasks masks(summary);
  std::vector<int32_t> r_slots;
  std::vector<uint64_t> rows;
  std::vector<char> on_lcs;
  std::vector<int32_t> unused;
  for (const TokenText* reference : references) {
    unused = occurrences;
    int64_t hits = 0, size = 0;
    for (const TokenSentence& r : reference->sentences) {
      size += static_cast<int64_t>(r.size());
      on_lcs.assign(r.size(), 0);
      r_slots.clear();
      bool shared = false;
      for (Token t : r) {
        r_slots.push_back(masks.slot(t));
        shared = shared || r_slots.back() >= 0;
      }
      for (size_t k = 0; shared && k < summary.sentences.size(); ++k) {
        mark_lcs(r, r_slots, summary.sentences[k], masks, k, rows, on_lcs);
      }
      for (size_t i = 0; i < r.size(); ++i) {
        // A token on a common subsequence is one the summary has.
        if (on_lcs[i] && unused[r[i]] > 0) {
          --unused[r[i]];
          ++hits;
        }
      }
    }
    counts.hits.push_back(hits);
    counts.sizes.push_back(size);
  }
  return counts;
}

Score combined(const Counts& c, ReferencesCombine combine) {
  const size_t n = c.hits.size();
  if (combine == ReferencesCombine::kPooled) {
    int64_t hits = 0, size = 0;
    for (size_t k = 0; k < n; ++k) hits += c.hits[k], size += c.sizes[k];
    return score_of(hits, c.summary_size, size, n);
  }
  Score result;
  for (size_t k = 0; k < n; ++k) {
    Score s = score_of(c.hits[k], c.summary_size, c.sizes[k], 1);
    if (combine == ReferencesCombine::kMean) {
      result.recall += s.recall / static_cast<double>(n);
      result.precision += s.precision / static_cast<double>(n);
      result.f += s.f / static_cast<double>(n);
    } else if (k == 0 || s.f > result.f) {
      result = s;
    }
  }
  return result;
}

}  // namespace

ReferenceSet::ReferenceSet(std::span<const TokenText> references,
                           std::span<const Measure> measures) {
  for (const TokenText& r : references) texts_.push_back(&r);
  for (Measure m : measures) {
    if (is_lcs(m)) continue;
    auto& keyed = keys_[static_cast<size_t>(m)];
    for (const TokenText& r : references) keyed.push_back(keys_of(m, r));
  }
}

Scores ReferenceSet::score(const TokenText& summary, std::span<const Measure> measures,
                           ReferencesCombine combine) const {
  Scores scores{};
  for (Measure m : measures) {
    Counts counts;
    if (m == Measure::kRougeLsum) {
      counts = lcs_counts(summary, texts_);
    } else if (m == Measure::kRougeL) {
      counts = whole_lcs_counts(summary, texts_);
    } else {
      const auto& keyed = keys_[static_cast<size_t>(m)];
      std::vector<uint64_t> summary_keys = keys_of(m, summary);
      counts.summary_size = static_cast<int64_t>(summary_keys.size());
      for (const std::vector<uint64_t>& keys : keyed) {
        counts.hits.push_back(clipped_matches(summary_keys, keys));
        counts.sizes.push_back(static_cast<int64_t>(keys.size()));
      }
    }
    scores[static_cast<size_t>(m)] = combined(counts, combine);
  }
  return scores;
}

std::string_view measure_key(Measure measure) {
  switch (measure) {
    case Measure::kRouge1: return "rouge1";
    case Measure::kRouge2: return "rouge2";
    case Measure::kRougeL: return "rougeL";
    case Measure::kRougeLsum: return "rougeLsum";
    case Measure::kRougeSU4: return "rougeSU4";
  }
  return "";
}

std::string_view measure_title(Measure measure) {
  switch (measure) {
    case Measure::kRouge1: return "ROUGE-1";
    case Measure::kRouge2: return "ROUGE-2";
    case Measure::kRougeL: return "ROUGE-L";
    case Measure::kRougeLsum: return "ROUGE-Lsum";
    case Measure::kRougeSU4: return "ROUGE-SU4";
  }
  return "";
}

std::optional<Measure> parse_measure(std::string_view key) {
  for (Measure m : kAllMeasures) {
    if (measure_key(m) == key) return m;
  }
  return std::nullopt;
}

std::string_view combine_name(ReferencesCombine combine) {
  switch (combine) {
    case ReferencesCombine::kPooled: return "pooled";
    case ReferencesCombine::kMean: return "mean";
    case ReferencesCombine::kMax: return "max";
  }
  return "";
}

std::optional<ReferencesCombine> parse_combine(std::string_view name) {
  for (ReferencesCombine c :
       {ReferencesCombine::kPooled, ReferencesCombine::kMean, ReferencesCombine::kMax}) {
    if (combine_name(c) == name) return c;
  }
  return std::nullopt;
}

Score rouge_n(const TokenText& summary, std::span<const TokenText> references, int n) {
  const Measure m = n == 1 ? Measure::kRouge1 : Measure::kRouge2;
  return rouge_scores(summary, references, {&m, 1},
                      ReferencesCombine::kPooled)[static_cast<size_t>(m)];
}

Score rouge_l(const TokenText& summary, std::span<const TokenText> references) {
  const Measure m = Measure::kRougeL;
  return rouge_scores(summary, references, {&m, 1},
                      ReferencesCombine::kPooled)[static_cast<size_t>(m)];
}

Score rouge_lsum(const TokenText& summary, std::span<const TokenText> references) {
  const Measure m = Measure::kRougeLsum;
  return rouge_scores(summary, references, {&m, 1},
                      ReferencesCombine::kPooled)[static_cast<size_t>(m)];
}

Score rouge_su4(const TokenText& summary, std::span<const TokenText> references) {
  const Measure m = Measure::kRougeSU4;
  return rouge_scores(summary, references, {&m, 1},
                      ReferencesCombine::kPooled)[static_cast<size_t>(m)];
}

Scores rouge_all(const TokenText& summary, std::span<const TokenText> references) {
  return rouge_scores(summary, references, kDefaultMeasures, ReferencesCombine::kPooled);
}

Scores rouge_scores(const TokenText& summary, std::span<const TokenText> references,
                    std::span<const Measure> measures, ReferencesCombine combine) {
  return ReferenceSet(references, measures).score(summary, measures, combine);
}

}  // namespace tessela
