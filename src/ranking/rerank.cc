#include "ranking/rerank.h"

#include <algorithm>
#include <limits>

#include "corpus/diagnostics.h"
#include "corpus/text_file.h"
#include "ranking/score.h"

namespace {

// A word of the ranking file and the line it stands on, for messages.
struct Word {
  std::string text;
  size_t line;
};

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// Line structure carries no meaning in the file; the line numbers are kept
// only to point at a word in a warning.
std::vector<Word> split_words(const std::vector<std::string>& lines) {
  std::vector<Word> words;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && is_white(line[i])) ++i;
      size_t start = i;
      while (i < line.size() && !is_white(line[i])) ++i;
      if (i > start) words.push_back({line.substr(start, i - start), n + 1});
    }
  }
  return words;
}

bool ends_with_close(const std::string& word) {
  return !word.empty() && word.back() == '>';
}

int32_t saturated_sum(int32_t a, int32_t b) {
  int64_t sum = int64_t{a} + b;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(sum);
}

class RankingFileReader {
 public:
  RankingFileReader(std::string path, int32_t clust, std::vector<Word> words,
                    const std::vector<NoSENCST>& ranque)
      : path_(std::move(path)),
        clust_(clust),
        words_(std::move(words)),
        ranque_(ranque) {}

  std::vector<NoSENCST> read() {
    while (next_ < words_.size()) {
      const Word& word = words_[next_++];
      if (word.text[0] == '[') {
        documento_ = number_in(word, 2, "document number");
      } else if (word.text[0] == '<') {
        read_entry(word);
      }
    }
    return std::move(result_);
  }

 private:
  // An optional sign and the decimal digits that follow it, from byte from
  // of the word on; 0 when no digit comes first. A value beyond 32 bits is
  // held at the nearest end of the range, with a warning.
  int32_t number_in(const Word& word, size_t from, const char* what) const {
    const std::string& s = word.text;
    size_t i = from;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    bool overflow = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (!overflow) value = value * 10 + (s[i] - '0');
      if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
        overflow = true;
      }
    }
    if (negative) value = -value;
    if (overflow || value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min()) {
      int32_t held = negative ? std::numeric_limits<int32_t>::min()
                              : std::numeric_limits<int32_t>::max();
      warn(quoted(path_) + ": line " + std::to_string(word.line) + ": " +
           what + " \"" + s + "\" is out of range; taken as " +
           std::to_string(held));
      return held;
    }
    return static_cast<int32_t>(value);
  }

  // The opening word has been taken; the entry runs to the next word that
  // ends in ">", or closes at once when the opening word itself does.
  void read_entry(const Word& opening) {
    std::string texto;
    bool closed = ends_with_close(opening.text) && opening.text.size() > 1;
    if (closed) {
      texto = opening.text.substr(1, opening.text.size() - 2);
    } else {
      texto = opening.text.substr(1);
      while (!closed && next_ < words_.size()) {
        const std::string& word = words_[next_++].text;
        texto += ' ';
        closed = ends_with_close(word);
        texto.append(word, 0, closed ? word.size() - 1 : word.size());
      }
    }
    if (!closed) {
      warn(quoted(path_) + ": line " + std::to_string(opening.line) +
           ": entry \"" + opening.text +
           "\" is cut off by the end of the file; dropped");
      return;
    }
    // The score word is never a marker or an opening word.
    int32_t score = 0;
    if (next_ < words_.size()) {
      score = number_in(words_[next_], 0, "score");
      ++next_;
    }
    add(std::move(texto), score);
  }

  void add(std::string texto, int32_t score) {
    NoSENCST no(-1, documento_, clust_, std::move(texto));
    no.pontuacao = score;
    int32_t pos = buscarSenGrafo(ranque_, no.sentenca, documento_);
    if (pos >= 0) {
      no.pontuacao = saturated_sum(no.pontuacao, ranque_[pos].pontuacao);
    }
    result_.push_back(std::move(no));
  }

  std::string path_;
  int32_t clust_;
  std::vector<Word> words_;
  const std::vector<NoSENCST>& ranque_;
  size_t next_ = 0;
  // Entries before the first marker belong to document 0, which no
  // sentence of the cluster has.
  int32_t documento_ = 0;
  std::vector<NoSENCST> result_;
};

}  // namespace

std::vector<NoSENCST> reranquearPelorama(int32_t clust,
                                         std::vector<NoSENCST> ranque) {
  std::string path = "Debug" + std::to_string(clust) + ".txt";
  std::vector<std::string> lines;
  std::string why;
  if (!read_lines(path, lines, &why)) {
    // Re-ranking without the file yields nothing to write; say why.
    warn(quoted(path) + ": cannot be read (" + why +
         "); no sentences to re-rank");
    return {};
  }
  RankingFileReader reader(path, clust, split_words(lines), ranque);
  std::vector<NoSENCST> result = reader.read();
  std::stable_sort(result.begin(), result.end(), maior);
  return result;
}

int32_t buscarSenGrafo(const std::vector<NoSENCST>& r, const std::string& s,
                       int32_t ndoc) {
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].nro_documento == ndoc && r[i].sentenca == s) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}
