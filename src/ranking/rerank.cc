#include "ranking/rerank.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>

#include "base/strings.h"

namespace tessela {

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of the file one after the other, with the line each stands on
// (line structure carries no meaning in the file; the line only points at
// a word in a warning).
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  bool next(std::string_view& word, size_t& line) {
    while (at_ < text_.size() && is_white(text_[at_])) {
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    if (at_ >= text_.size()) return false;
    size_t start = at_;
    while (at_ < text_.size() && !is_white(text_[at_])) ++at_;
    word = text_.substr(start, at_ - start);
    line = line_;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
  size_t line_ = 1;
};

bool ends_with_close(std::string_view word) { return !word.empty() && word.back() == '>'; }

int32_t saturated_sum(int32_t a, int32_t b) {
  int64_t sum = int64_t{a} + b;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(sum);
}

// Where each (document, text) first stands in the ranking.
class SentenceIndex {
 public:
  SentenceIndex(const GrafoCST& G, const Ranking& ranque) {
    for (size_t i = 0; i < ranque.size(); ++i) {
      const NoSENCST& node = G.node(ranque[i]);
      index_.try_emplace(Key{node.nro_documento, node.sentenca}, static_cast<int32_t>(i));
    }
  }

  int32_t find(int32_t document, std::string_view text) const {
    auto it = index_.find(Key{document, text});
    return it == index_.end() ? -1 : it->second;
  }

 private:
  struct Key {
    int32_t document;
    std::string_view text;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      return std::hash<std::string_view>{}(k.text) ^
             (static_cast<size_t>(static_cast<uint32_t>(k.document)) * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<Key, int32_t, Hash> index_;
};

class RankingFileReader {
 public:
  RankingFileReader(const std::string& path, const GrafoCST& G, const Ranking& ranque,
                    std::string_view text, Diagnostics& diagnostics)
      : path_(path),
        graph_(G),
        ranque_(ranque),
        index_(G, ranque),
        words_(text),
        diagnostics_(diagnostics) {}

  std::vector<RerankedSentence> read() {
    std::string_view word;
    size_t line = 0;
    while (words_.next(word, line)) {
      if (word[0] == '[') {
        document_ = number_in(word, line, 2, "document number");
      } else if (word[0] == '<') {
        read_entry(word, line);
      }
    }
    return std::move(result_);
  }

 private:
  // An optional sign and the decimal digits that follow it, from byte from
  // of the word on; 0 when no digit comes first. A value beyond 32 bits is
  // held at the nearest end of the range, with a warning.
  int32_t number_in(std::string_view s, size_t line, size_t from, const char* what) {
    size_t i = from;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    bool overflow = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (!overflow) value = value * 10 + (s[i] - '0');
      if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) overflow = true;
    }
    if (negative) value = -value;
    if (overflow || value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min()) {
      int32_t held =
          negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
      diagnostics_.warn({path_, static_cast<long>(line)},
                        std::string(what) + " \"" + std::string(s) +
                            "\" is out of range; taken as " + std::to_string(held));
      return held;
    }
    return static_cast<int32_t>(value);
  }

  // The opening word has been taken; the entry runs to the next word that
  // ends in ">", or closes at once when the opening word itself does.
  void read_entry(std::string_view opening, size_t opening_line) {
    std::string text;
    bool closed = ends_with_close(opening) && opening.size() > 1;
    std::string_view word;
    size_t line = 0;
    if (closed) {
      text = opening.substr(1, opening.size() - 2);
    } else {
      text = opening.substr(1);
      while (!closed && words_.next(word, line)) {
        text += ' ';
        closed = ends_with_close(word);
        text.append(word.substr(0, closed ? word.size() - 1 : word.size()));
      }
    }
    if (!closed) {
      diagnostics_.warn(
          {path_, static_cast<long>(opening_line)},
          "entry \"" + std::string(opening) + "\" is cut off by the end of the file; dropped");
      return;
    }
    // The score word is never a marker or an opening word.
    int32_t score = 0;
    if (words_.next(word, line)) score = number_in(word, line, 0, "score");
    add(std::move(text), score);
  }

  void add(std::string text, int32_t score) {
    int32_t pos = index_.find(document_, text);
    if (pos >= 0)
      score = saturated_sum(score, graph_.node(ranque_[static_cast<size_t>(pos)]).pontuacao);
    result_.push_back({document_, std::move(text), score});
  }

  const std::string& path_;
  const GrafoCST& graph_;
  const Ranking& ranque_;
  SentenceIndex index_;
  Words words_;
  Diagnostics& diagnostics_;
  // Entries before the first marker belong to document 0, which no
  // sentence of the cluster has.
  int32_t document_ = 0;
  std::vector<RerankedSentence> result_;
};

}  // namespace

std::string pelorama_file(int32_t clust) { return "Debug" + std::to_string(clust) + ".txt"; }

Status reranquearPelorama(int32_t clust, const GrafoCST& G, const Ranking& ranque,
                          uint64_t max_bytes, Diagnostics& diagnostics,
                          std::vector<RerankedSentence>& result, TextEncoding encoding) {
  result.clear();
  const std::string path = pelorama_file(clust);
  std::string text;
  if (Status s = read_text(path, max_bytes, encoding, diagnostics, text); !s.ok()) {
    return s.context("cannot be read").in_file(path);
  }
  result = RankingFileReader(path, G, ranque, text, diagnostics).read();
  std::stable_sort(result.begin(), result.end(),
                   [](const RerankedSentence& a, const RerankedSentence& b) {
                     return a.pontuacao > b.pontuacao;
                   });
  return Status();
}

int32_t buscarSenGrafo(const GrafoCST& G, const Ranking& r, std::string_view s, int32_t ndoc) {
  for (size_t i = 0; i < r.size(); ++i) {
    const NoSENCST& node = G.node(r[i]);
    if (node.nro_documento == ndoc && node.sentenca == s) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace tessela
