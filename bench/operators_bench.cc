// The pair scan of preference operators over a cluster's ranking.
//
//   - BM_SixRules: one operator of six rules (context preference and
//     redundancy removal) over in-memory rankings of 1,000 and 5,000
//     entries, about four links a sentence; BM_PlainScan, the same operator
//     by the plain scan over every pair on 5,000, for comparison. "pairs" is
//     n(n-1)/2, "per_pair" the time per pair of entries.
//   - BM_OperatorStep/OPERATOR/SHAPE/R: each operator of the demo's
//     operator file (demo/operatorsv.xml) followed by "Redundancy", as a
//     run applies them, over clusters written by gen-corpus: "random", 5
//     documents of R/25 sentences, R from 20,000 to 400,000; "hub", where
//     one sentence is the source of every relation and so the anchor of
//     every linked pair, R from 4,000 to 40,000; and "Redundancy" alone.
//     Items are relations.
//     scripts/bench fits the time's growth with R from these.
//
// The generated clusters lie in one working folder removed when the
// program ends.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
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
    {"Overlap", 30},      {"Elaboration", 25}, {"Subsumption", 10},          {"Follow-up", 10},
    {"Identity", 5},      {"Equivalence", 5},  {"Historical-background", 5}, {"Attribution", 4},
    {"Contradiction", 2}, {"Citation", 2},     {"Indirect-speech", 2}};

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

// --- The operator step over generated clusters ----------------------------

// The shapes of scripts/bench: clusters of 5 documents of R/25 sentences
// (seed 7), and hubs, where sentence 1 of document 1 is in every relation
// (5 x 4,000 sentences).
struct GeneratedSize {
  bool hub;
  int32_t relations;
};
constexpr GeneratedSize kSizes[] = {{false, 20000},  {false, 50000},  {false, 100000},
                                    {false, 200000}, {false, 400000}, {true, 4000},
                                    {true, 10000},   {true, 20000},   {true, 40000}};
const char* const kStepOperators[] = {"General", "Contexto", "Contradicao", "Autoria",
                                      "Evolucao_Temporal"};

// Cluster k + 1 of the folder is kSizes[k]; gen-corpus writes them at once,
// a process each.
class GeneratedClusters {
 public:
  GeneratedClusters() : folder_("operators") {
    std::string command = "pids=; ";
    for (size_t k = 0; k < std::size(kSizes); ++k) {
      const GeneratedSize& size = kSizes[k];
      const std::string shape =
          size.hub ? "--hub --docs 5 --sentences 4000"
                   : "--docs 5 --sentences " + std::to_string(size.relations / 25) + " --seed 7";
      command += folder_.gen_corpus() + " --first-cluster " + std::to_string(k + 1) + " " + shape +
                 " --relations " + std::to_string(size.relations) +
                 " >/dev/null & pids=\"$pids $!\"; ";
    }
    command += "for p in $pids; do wait $p || exit 1; done";
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("gen-corpus failed (set TESSELA_SOURCE_DIR to the source folder)");
    }
    OperatorList operators;
    const std::string path = (bench::source_dir() / "demo/operatorsv.xml").string();
    if (!load_operator_file(path, operators).ok()) throw std::runtime_error("cannot load " + path);
    for (const auto& op : operators) operators_[op->name] = op;
    for (const char* name : kStepOperators) {
      if (!operators_.count(name)) throw std::runtime_error(path + " has no operator " + name);
    }
    if (!operators_.count("Redundancy")) throw std::runtime_error(path + " has no Redundancy");
  }

  // Cluster n loaded and ranked, kept until another is asked for; null
  // when it did not load cleanly.
  const GrafoCST* load(int32_t n) {
    if (loaded_ == n) return graph_.get();
    graph_.reset();
    loaded_ = n;
    auto graph = std::make_unique<GrafoCST>(n, 5);
    const std::string root = folder_.root();
    RelationCounts counts{};
    Diagnostics diagnostics;
    Status s = load_annotations(annotation_path(root, n), segmented_texts_folder(root, n), *graph,
                                counts, diagnostics);
    if (!s.ok() || !diagnostics.messages().empty()) return nullptr;
    graph->operador_geral();
    graph_ = std::move(graph);
    return graph_.get();
  }
  const Operator_CST& named(const std::string& name) const { return *operators_.at(name); }

 private:
  bench::GeneratedFolder folder_;
  std::map<std::string, std::shared_ptr<const Operator_CST>> operators_;
  int32_t loaded_ = 0;
  std::unique_ptr<GrafoCST> graph_;
};

GeneratedClusters& generated() {
  static GeneratedClusters clusters;
  return clusters;
}

// The operator step of a run: the operator, then "Redundancy", over the
// general ranking (a fresh copy each time, outside the timing); for
// "Redundancy" itself, it alone, so that its scan is timed beside the
// preferences'. Items are relations.
void operator_step(benchmark::State& state, const char* name, size_t k) {
  GeneratedClusters& clusters = generated();
  const GrafoCST* graph = clusters.load(static_cast<int32_t>(k + 1));
  if (graph == nullptr) {
    state.SkipWithError("the generated cluster did not load cleanly");
    return;
  }
  const Operator_CST& op = clusters.named(name);
  const Operator_CST& redundancy = clusters.named("Redundancy");
  for (auto _ : state) {
    state.PauseTiming();
    Ranking ranking = graph->ranque;
    state.ResumeTiming();
    OperatorExecutor(&op, *graph, ranking);
    if (&op != &redundancy) OperatorExecutor(&redundancy, *graph, ranking);
    benchmark::DoNotOptimize(ranking.entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kSizes[k].relations);
  state.counters["entries"] = static_cast<double>(graph->ranque.size());
  state.SetLabel("items = relations");
}

// BM_OperatorStep/OPERATOR/random|hub/RELATIONS, sizes in turn for each
// operator, so that each cluster is loaded once per operator.
const bool kRegistered = [] {
  std::vector<const char*> names(std::begin(kStepOperators), std::end(kStepOperators));
  names.push_back("Redundancy");
  for (const char* name : names) {
    for (size_t k = 0; k < std::size(kSizes); ++k) {
      const std::string title = std::string("BM_OperatorStep/") + name +
                                (kSizes[k].hub ? "/hub/" : "/random/") +
                                std::to_string(kSizes[k].relations);
      benchmark::RegisterBenchmark(title.c_str(), operator_step, name, k)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
