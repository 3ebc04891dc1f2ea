// The pair scan of preference operators over a cluster's ranking.
//
//   - BM_SixRules: one operator of six rules (context preference and
//     redundancy removal) over in-memory rankings of 1,000 and 5,000
//     entries, about four links a sentence; BM_PlainScan, the same operator
//     by the plain scan over every pair on 5,000, for comparison. "pairs" is
//     n(n-1)/2, "per_pair" the time per pair of entries.
//   - BM_ContextoOverHub: the demo's "Contexto" operator (demo/operatorsv.xml)
//     over a cluster written by gen-corpus --hub, where one sentence is the
//     source of every relation and so the anchor of every linked pair, at
//     1,000, 4,000 and 10,000 relations; BM_ContextoOverLargeCluster, the
//     same over the cluster of 5 x 2,000 sentences and 50,000 relations.
//     Items are relations.
//
// The generated clusters lie in one working folder (C1 to C3 the hubs, C4
// the large cluster) removed when the program ends.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/loader.h"
#include "operators/operator.h"
#include "support/reference_scan.h"

namespace {

namespace fs = std::filesystem;
using namespace tessela;

// --- In-memory rankings and the six-rule operator ------------------------

// Relation types weighted roughly as they occur in annotated news clusters.
const std::pair<const char*, int> kTypes[] = {
    {"Overlap", 30},       {"Elaboration", 25},  {"Subsumption", 10},
    {"Follow-up", 10},     {"Identity", 5},      {"Equivalence", 5},
    {"Historical-background", 5}, {"Attribution", 4}, {"Contradiction", 2},
    {"Citation", 2},       {"Indirect-speech", 2}};

std::unique_ptr<GrafoCST> random_cluster(int n) {
  auto graph = std::make_unique<GrafoCST>(1, 5);
  std::mt19937 rng(12345);
  std::vector<int> weights;
  for (const auto& t : kTypes) weights.push_back(t.second);
  std::discrete_distribution<int> type(weights.begin(), weights.end());
  std::uniform_int_distribution<int> node(0, n - 1);
  std::uniform_int_distribution<int> length(5, 40);
  std::vector<NodeId> nodes;
  for (int i = 0; i < n; ++i) {
    std::string text = "s";
    for (int w = length(rng); w > 1; --w) text += " palavra";
    nodes.push_back(graph->adicionar_no(i / 5 + 1, i % 5 + 1, text));
  }
  // Two relations per node, each seen from both ends: about 4 links a node.
  for (int e = 0; e < 2 * n; ++e) {
    NodeId a = nodes[static_cast<size_t>(node(rng))];
    NodeId b = nodes[static_cast<size_t>(node(rng))];
    graph->adicionar_aresta(a, b, kTypes[type(rng)].first);
  }
  graph->operador_geral();
  return graph;
}

std::shared_ptr<OperatorRule> rule(std::vector<std::pair<std::string, std::string>> conditions,
                                   std::vector<std::string> comparisons,
                                   std::vector<std::pair<std::string, std::string>> actions) {
  auto r = std::make_shared<OperatorRule>();
  for (const auto& [direction, relation] : conditions) {
    r->InsertRuleElement(kDirections, direction);
    r->InsertRuleElement(kRelations, relation);
  }
  for (const auto& c : comparisons) r->InsertRuleElement(kComparisons, c);
  for (const auto& [action, target] : actions) {
    r->InsertRuleElement(kActions, action);
    r->InsertRuleElement(kTargets, target);
  }
  return r;
}

// Context preference and redundancy removal in one operator.
Operator_CST six_rules() {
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

template <class Scan>
void scan_random_cluster(benchmark::State& state, Scan scan) {
  const int n = static_cast<int>(state.range(0));
  const auto graph = random_cluster(n);
  const Operator_CST op = six_rules();
  for (auto _ : state) {
    state.PauseTiming();
    Ranking ranking = graph->ranque;
    state.ResumeTiming();
    scan(op, *graph, ranking);
    benchmark::DoNotOptimize(ranking.entries.data());
  }
  const double pairs = static_cast<double>(n) * (n - 1) / 2;
  state.counters["pairs"] = pairs;
  state.counters["per_pair"] = benchmark::Counter(
      pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SixRules(benchmark::State& state) {
  scan_random_cluster(state, [](const Operator_CST& op, const GrafoCST& g, Ranking& r) {
    OperatorExecutor(&op, g, r);
  });
}

void BM_PlainScan(benchmark::State& state) {
  scan_random_cluster(state, [](const Operator_CST& op, const GrafoCST& g, Ranking& r) {
    reference::plain_scan(op, g, r);
  });
}

BENCHMARK(BM_SixRules)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScan)->Arg(5000)->Unit(benchmark::kMillisecond);

// --- Generated clusters and the demo's Contexto ---------------------------

constexpr int32_t kLargeCluster = 4;
constexpr int32_t kLargeRelations = 50000;
struct HubSize {
  int32_t cluster;
  int32_t relations;
};
constexpr HubSize kHubs[] = {{1, 1000}, {2, 4000}, {3, 10000}};

class GeneratedClusters {
 public:
  GeneratedClusters() : folder_("operators") {
    for (const HubSize& hub : kHubs) {
      folder_.generate("--first-cluster " + std::to_string(hub.cluster) + " --hub --relations " +
                       std::to_string(hub.relations) + " --docs 5 --sentences 4000");
    }
    folder_.generate("--first-cluster " + std::to_string(kLargeCluster) +
                     " --docs 5 --sentences 2000 --relations " + std::to_string(kLargeRelations) +
                     " --seed 7");
    OperatorList operators;
    const std::string path = (bench::source_dir() / "demo/operatorsv.xml").string();
    if (!load_operator_file(path, operators).ok()) throw std::runtime_error("cannot load " + path);
    for (const auto& op : operators) {
      if (op->name == "Contexto") contexto_ = op;
    }
    if (!contexto_) throw std::runtime_error(path + " has no operator \"Contexto\"");
  }

  // Cluster n loaded and ranked; false when it did not load cleanly.
  bool load(int32_t n, GrafoCST& graph) const {
    const std::string root = folder_.root();
    RelationCounts counts{};
    Diagnostics diagnostics;
    Status s = load_annotations(annotation_path(root, n), segmented_texts_folder(root, n), graph,
                                counts, diagnostics);
    if (!s.ok() || !diagnostics.messages().empty()) return false;
    graph.operador_geral();
    return true;
  }
  const Operator_CST& contexto() const { return *contexto_; }

 private:
  bench::GeneratedFolder folder_;
  std::shared_ptr<const Operator_CST> contexto_;
};

const GeneratedClusters& generated() {
  static const GeneratedClusters clusters;
  return clusters;
}

void scan_with_contexto(benchmark::State& state, int32_t cluster, int32_t relations) {
  const GeneratedClusters& clusters = generated();
  GrafoCST graph(cluster, 5);
  if (!clusters.load(cluster, graph)) {
    state.SkipWithError("the generated cluster did not load cleanly");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Ranking ranking = graph.ranque;
    state.ResumeTiming();
    OperatorExecutor(&clusters.contexto(), graph, ranking);
    benchmark::DoNotOptimize(ranking.entries.data());
  }
  state.SetItemsProcessed(state.iterations() * relations);
  state.counters["entries"] = static_cast<double>(graph.ranque.size());
  state.SetLabel("items = relations");
}

void BM_ContextoOverHub(benchmark::State& state) {
  for (const HubSize& hub : kHubs) {
    if (hub.relations == state.range(0)) return scan_with_contexto(state, hub.cluster, hub.relations);
  }
  state.SkipWithError("no hub of that size is generated");
}

void BM_ContextoOverLargeCluster(benchmark::State& state) {
  scan_with_contexto(state, kLargeCluster, kLargeRelations);
}

void hub_sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("relations");
  for (const HubSize& hub : kHubs) b->Arg(hub.relations);
}

BENCHMARK(BM_ContextoOverHub)->Apply(hub_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextoOverLargeCluster)->Unit(benchmark::kMillisecond);

}  // namespace
