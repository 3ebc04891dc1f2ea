// tessela-eval's work on 2,000 generated clusters: reading, tokenising and
// ROUGE of each cluster's summary (about 100 words, five sentences of its
// texts) against its reference (about 130), with and without stemming;
// the same with the baselines, built from the cluster's four texts of 16
// sentences each; then the bootstrap means.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "evaluation/evaluate.h"
#include "summary/summary.h"

namespace {

using namespace tessela;

constexpr int32_t kClusters = 2000;
constexpr int kDocuments = 4;
constexpr int kSentences = 16;

// Sentences of 12 to 28 words drawn from a Portuguese vocabulary, the
// common words far more often than the rare ones, so that summary and
// reference share some words and bigrams as real ones do.
std::string text(std::mt19937& rng, int words) {
  // clang-format off
  static const char* const kWords[] = {
      "o", "a", "de", "que", "e", "do", "da", "em", "um", "para", "com", "n\xE3o", "uma",
      "os", "no", "se", "na", "por", "mais", "as", "dos", "como", "mas", "foi", "ao", "ele",
      "das", "tem", "\xE0", "seu", "sua", "ou", "ser", "quando", "muito", "h\xE1", "nos",
      "j\xE1", "est\xE1", "eu", "tamb\xE9m", "s\xF3", "pelo", "pela", "at\xE9", "isso",
      "chuva", "enchente", "rio", "cidade", "prefeita", "moradores", "desalojados", "mortos",
      "Defesa", "Civil", "greve", "porto", "trabalhadores", "reajuste", "sindicato", "navios",
      "trem", "descarrilou", "curva", "velocidade", "per\xED" "cia", "trilhos", "passageiros",
      "esp\xE9" "cie", "perereca", "serra", "pesquisadores", "descoberta", "riachos", "parque",
      "governo", "estado", "anunciou", "afirmou", "segundo", "milh\xF5" "es", "2019", "12%",
      "guarda-chuva", "cora\xE7\xE3o", "a\xE7\xF5" "es", "informa\xE7\xF5" "es"};
  // clang-format on
  constexpr int kCount = sizeof kWords / sizeof kWords[0];
  // Index k comes up with probability 0.06 x 0.94^k: "o" at index 0 about 6% of the time, "chuva"
  // at index 46 about 0.35%. Draws past the end of the table wrap round through the remainder by
  // kCount.
  std::geometric_distribution<int> pick(0.06);
  std::uniform_int_distribution<int> length(12, 28);
  std::string out;
  for (int left = words; left > 0;) {
    // The last sentence takes whatever is left and may be shorter than 12 words: with words = 20,
    // a drawn length of 15 gives sentences of 15 and 5, while a length of 20 or more gives one of
    // 20.
    int n = std::min(left, length(rng));
    for (int k = 0; k < n; ++k) {
      std::string w = kWords[pick(rng) % kCount];
      // The cast to unsigned char matters because toupper is undefined for negative values, which
      // accented Latin-1 bytes are where char is signed.
      if (k == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
      // A comma follows every seventh word (k = 6, 13, 20, 27), but the full stop takes precedence
      // on the last word.
      out += (k == 0 ? "" : " ") + w + (k + 1 == n ? "." : k % 7 == 6 ? "," : "");
    }
    out += "\r\n";
    left -= n;
  }
  return out;
}

// Creates the missing parent folders first, since ofstream does not. Binary mode keeps the Latin-1
// bytes and "\r\n" as they are, and the temporary stream is flushed and closed at the end of the
// statement.
void write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The generated corpus, in a temporary folder removed when the program ends.
class Corpus {
 public:
  Corpus() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessela-eval-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    // One generator with a fixed seed serves the whole corpus, so repeated runs with the same
    // standard library measure the same texts. Adding or moving a draw changes everything
    // generated after it.
    std::mt19937 rng(7);
    for (int32_t n = 1; n <= kClusters; ++n) {
      std::string cluster = "C" + std::to_string(n);
      const std::filesystem::path texts =
          folder_ / "corpus" / "Lumenar 3.0" / cluster / "Textos-fonte segmentados";
      std::vector<std::string> sentences;
      for (int d = 1; d <= kDocuments; ++d) {
        std::string document;
        for (int k = 0; k < kSentences; ++k) {
          // Each piece is 20 words long, in one or two sentences with a line each. It is kept in
          // sentences as well as in the document, so that the summary can repeat source text
          // exactly.
          sentences.push_back(text(rng, 20));
          document += sentences.back();
        }
        write(texts / ("D" + std::to_string(d) + "_" + cluster + ".txt"), document);
      }
      std::string summary;
      for (int k = 0; k < 5; ++k) {
        // Five pieces of 20 words make the 100-word summary. They are drawn with replacement from
        // all four documents, so a piece can occur twice.
        summary += sentences[std::uniform_int_distribution<size_t>(0, sentences.size() - 1)(rng)];
      }
      write(folder_ / "run" / cluster / plain_summary_name(n, 0.3f), summary);
      // The reference is drawn independently of the cluster's texts; what it shares with the
      // summary comes from the skewed vocabulary alone.
      write(folder_ / "references" / cluster / "resumo.txt", text(rng, 130));
    }
  }
  ~Corpus() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Covers every generated cluster, with the "run" folder as the system to score and the given
  // baselines beside it. The folder names here must match those the constructor writes.
  EvaluationRequest request(const std::vector<Baseline>& baselines = {}) const {
    EvaluationRequest r;
    r.root = (folder_ / "corpus").string() + "/";
    r.first = 1;
    r.last = kClusters;
    // Messages from make_systems are dropped; a failed status still stops the benchmark through
    // the exception.
    Diagnostics quiet;
    if (!make_systems({(folder_ / "run").string()}, std::nullopt, baselines, quiet, r.systems)
             .ok()) {
      throw std::runtime_error("no systems");
    }
    r.references = (folder_ / "references").string();
    return r;
  }

 private:
  std::filesystem::path folder_;
};

// The corpus is generated on the first call and shared by all later ones. The benchmarks call this
// before their timed loops, which keeps the writing of the files out of the measurements.
const Corpus& corpus() {
  static const Corpus generated;
  return generated;
}

// The benchmark's loop: the whole evaluation of the corpus, each time.
void score_every_cluster(benchmark::State& state, const EvaluationRequest& r,
                         const ScoringSettings& settings, Tokenizer& tokenizer) {
  for (auto _ : state) {
    Diagnostics diagnostics;
    Evaluation e = evaluate(r, settings, tokenizer, diagnostics);
    if (e.clusters.size() != static_cast<size_t>(kClusters)) state.SkipWithError("files missing");
    benchmark::DoNotOptimize(e);
  }
  state.SetItemsProcessed(state.iterations() * kClusters);
}

void BM_ScoreClusters(benchmark::State& state) {
  EvaluationRequest r = corpus().request();
  ScoringSettings settings;
  settings.tokens.stem = state.range(0) != 0;
  Tokenizer tokenizer;
  if (!Tokenizer::create(settings.tokens, tokenizer).ok()) {
    state.SkipWithError("no stemmer");
    return;
  }
  score_every_cluster(state, r, settings, tokenizer);
}
BENCHMARK(BM_ScoreClusters)->ArgName("stem")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The run and the baselines of the argument: 1 lead, 2 random, 4 oracle,
// 7 all three.
void BM_ScoreWithBaselines(benchmark::State& state) {
  std::vector<Baseline> baselines;
  for (Baseline b : {Baseline::kLead, Baseline::kRandom, Baseline::kOracle}) {
    if (state.range(0) & (1 << static_cast<int>(b))) baselines.push_back(b);
  }
  EvaluationRequest r = corpus().request(baselines);
  ScoringSettings settings;
  Tokenizer tokenizer;
  score_every_cluster(state, r, settings, tokenizer);
}
BENCHMARK(BM_ScoreWithBaselines)
    ->ArgName("baselines")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond);

// The evaluation is computed once, before the loop, and each iteration summarizes that same
// result. Reading and scoring the files therefore stay out of the time.
void BM_BootstrapMeans(benchmark::State& state) {
  Tokenizer tokenizer;
  Diagnostics diagnostics;
  Evaluation e = evaluate(corpus().request(), ScoringSettings(), tokenizer, diagnostics);
  for (auto _ : state) benchmark::DoNotOptimize(summarize(e));
  state.SetItemsProcessed(state.iterations() * kClusters);
}
BENCHMARK(BM_BootstrapMeans)->Unit(benchmark::kMillisecond);

}  // namespace
