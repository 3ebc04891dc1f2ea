// The pair scan of one operator over a large ranking. The scan tries the
// rules on every unmarked pair, so its cost grows with the square of the
// ranking; "per_pair" gives the time per pair of entries, n(n-1)/2 pairs.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/operator.h"

namespace {

// Relation types weighted roughly as they occur in annotated news clusters.
const std::pair<const char*, int> kTypes[] = {
    {"Overlap", 30},       {"Elaboration", 25},  {"Subsumption", 10},
    {"Follow-up", 10},     {"Identity", 5},      {"Equivalence", 5},
    {"Historical-background", 5}, {"Attribution", 4}, {"Contradiction", 2},
    {"Citation", 2},       {"Indirect-speech", 2}};

struct Cluster {
  explicit Cluster(int n) : graph(1, 5) {
    std::mt19937 rng(12345);
    std::vector<int> weights;
    for (const auto& t : kTypes) weights.push_back(t.second);
    std::discrete_distribution<int> type(weights.begin(), weights.end());
    std::uniform_int_distribution<int> node(0, n - 1);
    std::uniform_int_distribution<int> length(5, 40);
    for (int i = 0; i < n; ++i) {
      std::string text = "s";
      for (int w = length(rng); w > 1; --w) text += " palavra";
      graph.adicionar_no(i / 5 + 1, i % 5 + 1, std::move(text));
    }
    std::vector<NoSENCST> nodes;
    for (const auto& slot : graph.documentos) nodes.insert(nodes.end(), slot->begin(), slot->end());
    // Two relations per edge end: about 4 per node.
    for (int e = 0; e < 2 * n; ++e) {
      NoSENCST a = nodes[static_cast<size_t>(node(rng))];
      NoSENCST b = nodes[static_cast<size_t>(node(rng))];
      graph.adicionar_aresta(a, b, kTypes[type(rng)].first);
    }
    graph.operador_geral();
  }
  GrafoCST graph;
};

std::shared_ptr<OperatorRule> rule(std::vector<std::pair<std::string, std::string>> conditions,
                                   std::vector<std::string> comparisons,
                                   std::vector<std::pair<std::string, std::string>> actions) {
  auto r = std::make_shared<OperatorRule>();
  for (const auto& [d, rel] : conditions) {
    r->InsertRuleElement(1, d);
    r->InsertRuleElement(2, rel);
  }
  for (const auto& c : comparisons) r->InsertRuleElement(3, c);
  for (const auto& [a, t] : actions) {
    r->InsertRuleElement(4, a);
    r->InsertRuleElement(5, t);
  }
  return r;
}

// Context preference and redundancy removal in one operator.
Operator_CST several_rules() {
  Operator_CST op;
  op.name = "Bench";
  op.InsertRule(rule({{"None", "Historical-background"}}, {}, {{"SOBE", "None"}}));
  op.InsertRule(rule({{"Esq", "Elaboration"}}, {}, {{"SOBE", "None"}}));
  op.InsertRule(rule({{"None", "Identity"}}, {}, {{"SOME", "2"}}));
  op.InsertRule(rule({{"None", "Overlap"}}, {"MaiorIgual"}, {{"SOME", "2"}}));
  op.InsertRule(rule({{"None", "Subsumption"}}, {"Menor"}, {{"TROCA", "None"}, {"SOME", "1"}}));
  op.InsertRule(rule({{"Dir", "Follow-up"}, {"None", "Elaboration"}}, {}, {{"SOBE", "None"}}));
  return op;
}

void BM_OperatorExecutor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Cluster cluster(n);
  const Operator_CST op = several_rules();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<NoSENCST> ranque = cluster.graph.ranque;
    state.ResumeTiming();
    OperatorExecutor(&op, ranque);
    benchmark::DoNotOptimize(ranque.data());
  }
  const double pairs = static_cast<double>(n) * (n - 1) / 2;
  state.counters["pairs"] = pairs;
  state.counters["per_pair"] = benchmark::Counter(
      pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_OperatorExecutor)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
