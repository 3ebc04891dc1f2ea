#include "evaluation/fill.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "base/words.h"
#include "evaluation/cut.h"

namespace tessela {

namespace {

// The length of the digits at the start of text.
size_t digits_at(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

// Where the text of an entry starts, after "D<digits>_S<digits> "; 0 for
// a line that is not one.
size_t entry_text_start(std::string_view line) {
  if (line.empty() || line[0] != 'D') return 0;
  size_t at = 1;
  size_t n = digits_at(line.substr(at));
  if (n == 0) return 0;
  at += n;
  if (line.substr(at, 2) != "_S") return 0;
  at += 2;
  // A sentence without a number of its own (an external ranking's) is
  // written -1.
  if (at < line.size() && line[at] == '-') ++at;
  n = digits_at(line.substr(at));
  if (n == 0) return 0;
  at += n;
  if (at >= line.size() || line[at] != ' ') return 0;
  return at + 1;
}

}  // namespace

Status ranking_sentences(const TextLines& ranking, std::vector<std::string_view>& sentences) {
  sentences.clear();
  for (size_t k = 0; k < ranking.count(); ++k) {
    std::string_view line = ranking.line(k);
    if (line.empty()) continue;
    const size_t start = entry_text_start(line);
    if (start == 0) {
      return Status::Error("line " + std::to_string(k + 1) +
                           " is not a ranking entry (D<document>_S<sentence> text)");
    }
    sentences.push_back(line.substr(start));
  }
  return Status();
}

std::vector<std::string_view> filled_lines(std::span<const std::string_view> summary,
                                           std::span<const std::string_view> ranked,
                                           int64_t length) {
  std::vector<std::string_view> lines(summary.begin(), summary.end());
  int64_t words = words_of(summary);
  std::unordered_set<std::string_view> taken(summary.begin(), summary.end());
  for (std::string_view sentence : ranked) {
    if (words >= length) break;
    if (!taken.insert(sentence).second) continue;
    lines.push_back(sentence);
    words += WordsinString(sentence);
  }
  return lines;
}

}  // namespace tessela
