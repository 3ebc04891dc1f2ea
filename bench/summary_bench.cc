// Ranking and general summary of one large cluster: operador_geral, the
// selection, and the two summary files written to a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "summary/length.h"
#include "summary/summary.h"

namespace {

constexpr int32_t kCluster = 1;
constexpr int32_t kDocumentos = 5;
constexpr float kTaxa = 0.3f;

// The working folder of the run: an empty corpus root, so the cluster folder
// is "Lumenar 3.0/C1" under it. Removed when the program ends.
class PastaDeTrabalho {
 public:
  PastaDeTrabalho() {
    std::string modelo =
        (std::filesystem::temp_directory_path() / "tessela-bench-XXXXXX").string();
    if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    pasta_ = modelo;
    anterior_ = std::filesystem::current_path();
    std::filesystem::current_path(pasta_);
    std::ofstream("Corpus_root_folder.txt", std::ios::binary) << "\r\n";
    std::filesystem::create_directories("Lumenar 3.0/C" + std::to_string(kCluster));
  }
  ~PastaDeTrabalho() {
    std::error_code ignorado;
    std::filesystem::current_path(anterior_, ignorado);
    std::filesystem::remove_all(pasta_, ignorado);
  }

 private:
  std::filesystem::path pasta_, anterior_;
};

void entrar_na_pasta() { static PastaDeTrabalho pasta; }

// n sentences spread over five documents, 8 to 35 words each, and three
// relations from every sentence to random others, of the fourteen types.
// The document lists are filled directly: adicionar_no searches its list
// linearly, which is the loader's cost and not what is measured here.
std::unique_ptr<GrafoCST> grafo(int n) {
  static const char* const tipos[] = {
      "Elaboration", "Attribution",  "Subsumption", "Overlap",  "Identity",
      "Equivalence", "Contradiction", "Historical-background", "Follow-up",
      "Citation",    "Indirect-speech", "Summary",  "Modality", "Translation"};
  std::mt19937 rng(42);
  auto g = std::make_unique<GrafoCST>(kCluster, kDocumentos);
  for (auto& slot : g->documentos) slot = std::make_unique<std::vector<NoSENCST>>();
  std::vector<NoSENCST*> nos;
  for (int i = 0; i < n; ++i) {
    int32_t doc = i % kDocumentos + 1;
    std::string texto = "Palavra";
    for (unsigned w = 8 + rng() % 28; w > 1; --w) texto += " p\xE1lavra";
    g->documentos[static_cast<size_t>(doc - 1)]->emplace_back(
        i / kDocumentos + 1, doc, kCluster, std::move(texto));
  }
  for (auto& slot : g->documentos) {
    for (NoSENCST& no : *slot) nos.push_back(&no);
  }
  for (int i = 0; i < n; ++i) {
    for (int r = 0; r < 3; ++r) {
      NoSENCST& b = *nos[rng() % static_cast<unsigned>(n)];
      g->adicionar_aresta(*nos[static_cast<size_t>(i)], b, tipos[rng() % 14]);
    }
  }
  return g;
}

void BM_OperadorGeral(benchmark::State& state) {
  auto g = grafo(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    g->ranque.clear();
    state.ResumeTiming();
    g->operador_geral();
    benchmark::DoNotOptimize(g->ranque.data());
  }
  state.SetComplexityN(state.range(0));
}

void BM_SelecionarResumo(benchmark::State& state) {
  auto g = grafo(static_cast<int>(state.range(0)));
  g->operador_geral();
  size_t selecionadas = 0;
  for (auto _ : state) {
    auto resumo = selecionar_resumo(g->ranque, g->nsencompressao(kTaxa));
    selecionadas = resumo.size();
    benchmark::DoNotOptimize(resumo.data());
  }
  state.counters["selected"] = static_cast<double>(selecionadas);
  state.SetComplexityN(state.range(0));
}

// The whole general summary after loading: rank, select, write both files.
void BM_RanqueEResumo(benchmark::State& state) {
  entrar_na_pasta();
  auto g = grafo(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    g->ranque.clear();
    state.ResumeTiming();
    g->operador_geral();
    if (!g->resumir(kTaxa)) state.SkipWithError("summary files not written");
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_OperadorGeral)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SelecionarResumo)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_RanqueEResumo)->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace
