// Ranking and general summary of one large cluster built in memory, at
// 1,000, 10,000 and 100,000 sentences: the general ranking (operador_geral)
// alone, the selection alone, and what a run does after loading: ranking,
// selection and the contents of both summary files. The files are not
// written (the pipeline benchmark writes them).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/output.h"
#include "graph/graph.h"
#include "graph/length.h"
#include "graph/relation_types.h"
#include "summary/summary.h"

namespace {

using namespace tessela;

constexpr int32_t kCluster = 1;
constexpr int32_t kDocuments = 5;
constexpr float kRate = 0.3f;

// n sentences spread over five documents, 8 to 35 words each, and three
// relations from every sentence to random others, of the fourteen types.
std::unique_ptr<GrafoCST> graph(int n) {
  std::mt19937 rng(42);
  auto g = std::make_unique<GrafoCST>(kCluster, kDocuments);
  std::vector<NodeId> nodes;
  nodes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string text = "Palavra";
    for (unsigned w = 8 + rng() % 28; w > 1; --w) text += " p\xE1lavra";
    nodes.push_back(g->adicionar_no(i / kDocuments + 1, i % kDocuments + 1, text));
  }
  for (int i = 0; i < n; ++i) {
    for (int r = 0; r < 3; ++r) {
      NodeId b = nodes[rng() % static_cast<unsigned>(n)];
      g->adicionar_aresta(nodes[static_cast<size_t>(i)], b,
                          kRelationTypes[rng() % kRelationTypes.size()].name);
    }
  }
  g->operador_geral();  // indexes the links before anything is timed
  return g;
}

void BM_GeneralRanking(benchmark::State& state) {
  auto g = graph(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    g->operador_geral();
    benchmark::DoNotOptimize(g->ranque.entries.data());
  }
  state.SetComplexityN(state.range(0));
}

void BM_SelectSummary(benchmark::State& state) {
  auto g = graph(static_cast<int>(state.range(0)));
  const Budget budget = word_budget(*g, kRate);
  size_t selected = 0;
  for (auto _ : state) {
    Summary summary = select_summary(*g, g->ranque, budget);
    selected = summary.sentences.size();
    benchmark::DoNotOptimize(summary.sentences.data());
  }
  state.counters["selected"] = static_cast<double>(selected);
  state.SetComplexityN(state.range(0));
}

// The whole general summary after loading: rank, select, make both files'
// contents.
void BM_RankingAndSummary(benchmark::State& state) {
  auto g = graph(static_cast<int>(state.range(0)));
  size_t files_made = 0;
  for (auto _ : state) {
    g->operador_geral();
    OutputSet files;
    Summary summary = resumir(*g, kRate, "C1/", files, SummaryOptions{});
    benchmark::DoNotOptimize(summary.sentences.data());
    files_made = files.size();
  }
  if (files_made != 2) state.SkipWithError("the summary did not make its two files");
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_GeneralRanking)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SelectSummary)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_RankingAndSummary)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
