// Re-ranking an external (Pelorama) ranking: reranquearPelorama reading
// "Debug1.txt" of 200,000 entries against the final ranking of a cluster
// of 10,000 sentences. Half of the entries are sentences of the cluster
// (each about ten times, in its own document) and take its score; the
// other half are sentences the cluster does not have. Items are entries.
//
// The file is written once into a temporary working folder, entered while
// the benchmark runs and removed when the program ends.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "ranking/rerank.h"

namespace {

namespace fs = std::filesystem;
using namespace tessela;

constexpr int32_t kCluster = 1;
constexpr int32_t kDocuments = 5;
constexpr int32_t kSentences = 10000;
constexpr int32_t kEntries = 200000;

// Sentences of 12 to 30 words, the first ones naming the sentence so that
// no two are alike; the external ranking's own sentences say "fora" where
// the cluster's say "dentro".
std::string sentence(std::mt19937& rng, int32_t document, int32_t number, bool in_cluster) {
  static const char* const kWords[] = {"o",       "terremoto", "atingiu", "a",     "regi\xE3o",
                                       "central", "do",        "pa\xEDs", "e",     "deixou",
                                       "mortos",  "segundo",   "governo", "chuva", "cidade"};
  std::string text = "Frase " + std::to_string(number) + " do documento " +
                     std::to_string(document) + (in_cluster ? " dentro" : " fora");
  for (unsigned w = 7 + rng() % 19; w > 0; --w) text += std::string(" ") + kWords[rng() % 15];
  return text + ".";
}

// The cluster, its ranking, and the external ranking file with what its
// entries' scores add up to once re-ranked.
class Fixture {
 public:
  Fixture() : graph_(std::make_unique<GrafoCST>(kCluster, kDocuments)) {
    std::mt19937 rng(2024);
    std::vector<NodeId> nodes;
    for (int32_t i = 0; i < kSentences; ++i) {
      const int32_t document = i % kDocuments + 1, number = i / kDocuments + 1;
      nodes.push_back(
          graph_->adicionar_no(number, document, sentence(rng, document, number, true)));
    }
    for (int32_t i = 0; i < 3 * kSentences; ++i) {
      graph_->adicionar_aresta(nodes[rng() % kSentences], nodes[rng() % kSentences],
                               i % 2 ? "Elaboration" : "Overlap");
    }
    graph_->operador_geral();

    std::string pattern = (fs::temp_directory_path() / "tessela-rerank-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    std::ofstream file(folder_ / pelorama_file(kCluster), std::ios::binary);
    int32_t document = 0;
    for (int32_t k = 0; k < kEntries; ++k) {
      const int32_t score = static_cast<int32_t>(rng() % 1000);
      const bool in_cluster = k % 2 == 0;
      std::string text;
      if (in_cluster) {
        const NoSENCST& node = graph_->node(nodes[rng() % kSentences]);
        if (node.nro_documento != document) {
          document = node.nro_documento;
          file << "[D" << document << "]\r\n";
        }
        text = node.sentenca;
        expected_total_ += node.pontuacao;
      } else {
        text = sentence(rng, document, kSentences + k, false);
      }
      file << '<' << text << "> " << score << "\r\n";
      expected_total_ += score;
    }
    if (!file.flush()) throw std::runtime_error("cannot write the external ranking");
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  const GrafoCST& graph() const { return *graph_; }
  const fs::path& folder() const { return folder_; }
  int64_t expected_total() const { return expected_total_; }

 private:
  std::unique_ptr<GrafoCST> graph_;
  fs::path folder_;
  int64_t expected_total_ = 0;
};

void BM_RerankExternalRanking(benchmark::State& state) {
  static const Fixture fixture;
  const fs::path previous = fs::current_path();
  fs::current_path(fixture.folder());
  std::vector<RerankedSentence> result;
  bool failed = false;
  for (auto _ : state) {
    Diagnostics diagnostics;
    Status s = reranquearPelorama(kCluster, fixture.graph(), fixture.graph().ranque,
                                  kDefaultMaxInputBytes, diagnostics, result);
    if (!s.ok() || !diagnostics.messages().empty()) {
      state.SkipWithError((s.message() + diagnostics.text()).c_str());
      failed = true;
      break;
    }
    benchmark::DoNotOptimize(result.data());
  }
  fs::current_path(previous);
  int64_t total = 0;
  for (const RerankedSentence& r : result) total += r.pontuacao;
  if (!failed &&
      (result.size() != static_cast<size_t>(kEntries) || total != fixture.expected_total())) {
    state.SkipWithError("the entries of the cluster were not all found");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(
                                                   fixture.folder() / pelorama_file(kCluster))));
  state.SetLabel("items = entries");
}
BENCHMARK(BM_RerankExternalRanking)->Unit(benchmark::kMillisecond);

}  // namespace
