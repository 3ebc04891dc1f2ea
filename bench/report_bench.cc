// tessela-report over an experiment of the size of a real one: 50
// generated clusters of about 40 sentences and 50 relations each (2 to 5
// documents of 7 to 21 sentences, 25 to 75 relations, two human summaries,
// written by scripts/gen-corpus --varied --references 2), run five times by
// tessela-batch --explain, once with each preference of the demo's
// operator file:
//   - the whole program, the graphs drawn by the report itself (the
//     default) and laid out by Graphviz on every core and on one;
//   - its parts: reading the corpus, the runs and the scores; drawing the
//     50 graphs (the layout alone, per cluster); Graphviz's layouts of the
//     same graphs; writing the page, whose size is a counter.
// Items are clusters, so items per second reads as clusters per second.
//
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/report.h"
#include "bench_util.h"
#include "corpus/corpus.h"
#include "report/arcs.h"
#include "report/experiment.h"
#include "report/html.h"
#include "report/workers.h"

namespace {

namespace fs = std::filesystem;
using namespace tessela;

constexpr int32_t kClusters = 50;
const std::vector<std::string> kOperators = {"General", "Contexto", "Contradicao", "Autoria",
                                             "Evolucao_Temporal"};

std::string run_folder(const std::string& op) { return "runs/" + op; }

// The working folder, made once and removed when the program ends: the
// corpus with its human summaries, and the five runs.
class Experiment50 {
 public:
  Experiment50() : folder_("report") {
    folder_.generate("--clusters " + std::to_string(kClusters) +
                     " --docs 5 --sentences 14 --relations 50 --varied --references 2 --seed 3");
    folder_.add_demo_operators();
    for (const std::string& op : kOperators) {
      std::vector<std::string> args = {
          "-C",       folder_.path().string(), "--all",   "--explain", "--quiet",
          "--output", run_folder(op),          "--label", op};
      if (op != "General") args.insert(args.end(), {"--operator", op});
      std::ostringstream out, err;
      if (batch_main(args, out, err) != 0) {
        throw std::runtime_error("tessela-batch failed: " + err.str());
      }
      fs::current_path(previous_);
    }
  }
  const fs::path& path() const { return folder_.path(); }

  std::vector<std::string> runs() const {
    std::vector<std::string> args;
    for (const std::string& op : kOperators) args.insert(args.end(), {"--run", run_folder(op)});
    return args;
  }

  ExperimentRequest request(bool graphviz) const {
    ExperimentRequest r;
    r.root = folder_.root();
    r.first = 1;
    r.last = kClusters;
    r.graphviz = graphviz;
    std::vector<std::string> folders;
    for (const std::string& op : kOperators) {
      folders.push_back((folder_.path() / run_folder(op)).string());
    }
    Diagnostics quiet;
    if (!make_systems(folders, std::nullopt, {}, quiet, r.systems).ok()) {
      throw std::runtime_error("a run's record cannot be read");
    }
    return r;
  }

 private:
  fs::path previous_ = fs::current_path();
  bench::GeneratedFolder folder_;
};

const Experiment50& experiment() {
  static const Experiment50 e;
  return e;
}

void per_cluster(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kClusters);
  state.SetLabel("items = clusters");
}

Experiment read(bool graphviz) {
  Diagnostics diagnostics;
  Tokenizer tokenizer;
  return read_experiment(experiment().request(graphviz), tokenizer, diagnostics);
}

// Arg 0: the report's own drawing; otherwise Graphviz on that many workers
// (-1: every core).
void BM_WholeReport(benchmark::State& state) {
  std::vector<std::string> args = {
      "-C", experiment().path().string(), "--all", "--quiet", "-o", "report.html"};
  const std::vector<std::string> runs = experiment().runs();
  args.insert(args.end(), runs.begin(), runs.end());
  if (state.range(0) != 0) {
    const int jobs = state.range(0) < 0 ? default_workers() : static_cast<int>(state.range(0));
    args.insert(args.end(), {"--drawing", "graphviz", "--jobs", std::to_string(jobs)});
    state.counters["workers"] = jobs;
  }
  const fs::path here = fs::current_path();
  for (auto _ : state) {
    std::ostringstream out, err;
    if (report_main(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  fs::current_path(here);  // report_main entered the folder
  per_cluster(state);
}

void BM_ReadExperiment(benchmark::State& state) {
  const ExperimentRequest request = experiment().request(false);
  for (auto _ : state) {
    Diagnostics diagnostics;
    Tokenizer tokenizer;
    Experiment e = read_experiment(request, tokenizer, diagnostics);
    benchmark::DoNotOptimize(e.clusters.data());
  }
  per_cluster(state);
}

// The layout of the report's own drawing: every cluster's graph, in one
// thread.
void BM_DrawGraphs(benchmark::State& state) {
  const Experiment e = read(false);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const ClusterView& c : e.clusters) {
      std::string svg = arcs_drawing(c.picture, kOperators.size(), "c-g-", "graph");
      bytes += svg.size();
      benchmark::DoNotOptimize(svg.data());
    }
  }
  per_cluster(state);
  state.counters["drawings_kB"] = static_cast<double>(bytes) / 1e3;
}

// The bounds of tessela-report's defaults, which every generated graph is
// well within.
const LayoutBounds kBounds{400, 1000, 120};

void BM_GraphvizLayouts(benchmark::State& state) {
  Experiment e = read(true);
  const int workers = state.range(0) < 0 ? default_workers() : static_cast<int>(state.range(0));
  for (auto _ : state) {
    Diagnostics diagnostics;
    lay_out_graphs(e, workers, kBounds, diagnostics);
    benchmark::DoNotOptimize(e.clusters.front().svg.data());
  }
  per_cluster(state);
  state.counters["workers"] = workers;
}

void BM_WritePage(benchmark::State& state) {
  const Experiment e = read(false);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string page = report_page(e, "tessela-report");
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  per_cluster(state);
  state.counters["page_MB"] = static_cast<double>(bytes) / 1e6;
}

// Wall-clock time: Graphviz's layouts run in other processes.
BENCHMARK(BM_WholeReport)->Arg(0)->Arg(-1)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadExperiment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawGraphs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GraphvizLayouts)->Arg(-1)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
