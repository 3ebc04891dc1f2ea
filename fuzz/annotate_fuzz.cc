// What tessela-annotate reads from outside, under arbitrary bytes: an
// article (its encoding found, its sentences split, a profile of each and
// the features of pairs of them) and a model file. What must hold: every
// sentence is non-empty, without line ends or white space at its ends,
// and the sentences hold every visible character of the article, in
// order; every feature is a finite number; a model that parses predicts.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "annotate/features.h"
#include "annotate/import.h"
#include "annotate/model.h"
#include "annotate/splitter.h"
#include "fuzz_util.h"

namespace tessela {
namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\xA0';
}

std::string visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!is_white(c)) out += c;
  }
  return out;
}

void check_sentences(const std::string& article, const std::vector<std::string>& sentences) {
  std::string joined;
  for (const std::string& s : sentences) {
    fuzz::check(!s.empty(), "a sentence is empty");
    fuzz::check(!is_white(s.front()) && !is_white(s.back()),
                "a sentence has white space at an end");
    fuzz::check(s.find_first_of("\r\n") == std::string::npos, "a sentence holds a line end");
    joined += s;
  }
  fuzz::check(visible(joined) == visible(article), "the sentences lose or add characters");
}

void check_features(Profiler& profiler, const std::vector<std::string>& sentences) {
  std::vector<SentenceProfile> profiles;
  for (size_t i = 0; i < sentences.size() && i < 6; ++i) {
    profiles.push_back(profiler.profile(sentences[i]));
    profiles.back().document = static_cast<int32_t>(i % 2 + 1);
    profiles.back().position = static_cast<int32_t>(i);
    profiles.back().sentences_in_document = static_cast<int32_t>(sentences.size());
  }
  for (const SentenceProfile& a : profiles) {
    for (const SentenceProfile& b : profiles) {
      const PairFeatures f = pair_features(a, b);
      for (double x : f.symmetric) fuzz::check(std::isfinite(x), "a feature is not finite");
      for (double x : f.direction) fuzz::check(std::isfinite(x), "a feature is not finite");
    }
  }
}

}  // namespace
}  // namespace tessela

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessela;
  static Profiler profiler = [] {
    Profiler p;
    fuzz::check(Profiler::create(p).ok(), "no stemmer");
    return p;
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string article = input;
  ArticleEncoding encoding;
  size_t unmapped = 0;
  if (decode_article(article, encoding, unmapped).ok()) {
    const std::vector<std::string> sentences = split_article(article);
    check_sentences(article, sentences);
    check_features(profiler, sentences);
  }
  Model model;
  if (parse_model(input, model).ok()) {
    PairFeatures f;
    const std::vector<PredictedRelation> found = predict(model, f);
    fuzz::check(found.size() <= static_cast<size_t>(model.max_types), "too many types");
  }
  return 0;
}
