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

// Sets on_lcs[i] for each position i of r on the longest common subsequence
// of r and c that the walk back from the end of the table finds. table is
// scratch space, kept by the caller across pairs.
void mark_lcs(const TokenSentence& r, const TokenSentence& c, std::vector<int32_t>& table,
              std::vector<char>& on_lcs) {
  const size_t m = r.size(), n = c.size(), width = n + 1;
  table.assign((m + 1) * width, 0);
  for (size_t i = 1; i <= m; ++i) {
    for (size_t j = 1; j <= n; ++j) {
      table[i * width + j] = r[i - 1] == c[j - 1]
                                 ? table[(i - 1) * width + j - 1] + 1
                                 : std::max(table[(i - 1) * width + j], table[i * width + j - 1]);
    }
  }
  size_t i = m, j = n;
  while (i > 0 && j > 0) {
    if (r[i - 1] == c[j - 1]) {
      on_lcs[i - 1] = 1;
      --i, --j;
    } else if (table[i * width + j - 1] > table[(i - 1) * width + j]) {
      --j;  // left: drop a summary token
    } else {
      --i;  // up
    }
  }
}

}  // namespace

std::string_view measure_key(Measure measure) {
  switch (measure) {
    case Measure::kRouge1: return "rouge1";
    case Measure::kRouge2: return "rouge2";
    case Measure::kRougeL: return "rougeL";
  }
  return "";
}

std::string_view measure_title(Measure measure) {
  switch (measure) {
    case Measure::kRouge1: return "ROUGE-1";
    case Measure::kRouge2: return "ROUGE-2";
    case Measure::kRougeL: return "ROUGE-L";
  }
  return "";
}

Score rouge_n(const TokenText& summary, std::span<const TokenText> references, int n) {
  std::vector<uint64_t> summary_keys = ngram_keys(summary, n);
  int64_t hits = 0, reference_size = 0;
  for (const TokenText& reference : references) {
    std::vector<uint64_t> keys = ngram_keys(reference, n);
    hits += clipped_matches(summary_keys, keys);
    reference_size += static_cast<int64_t>(keys.size());
  }
  return score_of(hits, static_cast<int64_t>(summary_keys.size()), reference_size,
                  references.size());
}

Score rouge_l(const TokenText& summary, std::span<const TokenText> references) {
  // How often each token occurs in the summary: the hits each reference may use.
  std::vector<int32_t> occurrences;
  for (const TokenSentence& sentence : summary.sentences) {
    for (Token t : sentence) {
      if (static_cast<size_t>(t) >= occurrences.size()) occurrences.resize(t + 1, 0);
      ++occurrences[t];
    }
  }
  std::vector<int32_t> table;
  std::vector<char> on_lcs;
  int64_t hits = 0, reference_size = 0;
  for (const TokenText& reference : references) {
    std::vector<int32_t> unused = occurrences;
    for (const TokenSentence& r : reference.sentences) {
      reference_size += static_cast<int64_t>(r.size());
      on_lcs.assign(r.size(), 0);
      for (const TokenSentence& c : summary.sentences) mark_lcs(r, c, table, on_lcs);
      for (size_t i = 0; i < r.size(); ++i) {
        if (on_lcs[i] && unused[r[i]] > 0) {
          --unused[r[i]];
          ++hits;
        }
      }
    }
  }
  return score_of(hits, static_cast<int64_t>(summary.size()), reference_size, references.size());
}

Scores rouge_all(const TokenText& summary, std::span<const TokenText> references) {
  return {rouge_n(summary, references, 1), rouge_n(summary, references, 2),
          rouge_l(summary, references)};
}

}  // namespace tessela
