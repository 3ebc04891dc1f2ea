#include "evaluation/cut.h"

#include "base/words.h"

namespace tessela {

namespace {

// The line up to the start of its words-th run of spaces: its first words
// words, as WordsinString counts them.
std::string_view first_words(std::string_view line, int64_t words) {
  int64_t runs = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ' && (i == 0 || line[i - 1] != ' ')) {
      if (++runs == words) return line.substr(0, i);
    }
  }
  return line;
}

}  // namespace

int64_t words_of(std::span<const std::string_view> lines) {
  int64_t words = 0;
  for (std::string_view line : lines) words += WordsinString(line);
  return words;
}

std::vector<std::string_view> cut_to_words(std::span<const std::string_view> lines,
                                           int64_t max_words) {
  std::vector<std::string_view> kept;
  int64_t left = max_words;
  for (std::string_view line : lines) {
    if (left <= 0) break;
    const int64_t words = WordsinString(line);
    if (words <= left) {
      kept.push_back(line);
      left -= words;
      continue;
    }
    kept.push_back(first_words(line, left));
    break;
  }
  return kept;
}

}  // namespace tessela
