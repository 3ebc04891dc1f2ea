// The whole pipeline as the programs run it, through GraphLoader, over a
// working folder written by scripts/gen-corpus, the files written into the
// corpus as a run without --output writes them:
//   - a batch of 200 small clusters (4 documents x 40 sentences, 300
//     relations each) on one thread;
//   - 2,000 such clusters with PipelineOptions::jobs 1, 4 and 16;
//   - one large cluster (5 documents x 2,000 sentences, 50,000 relations)
//     with the "Contexto" preference, end to end, without and with
//     explain (Explicacao.txt beside the summary).
// Items are clusters for the batches (items per second reads as clusters
// per second) and relations for the large cluster. Wall-clock time: the
// runs write files and use threads, and a user waits for all of it.
//
// The small clusters are C1 to C2000 of the folder, the large one C2001;
// gen-corpus writes them in parallel, a range of clusters per process.
// GraphLoader's path line per cluster goes to /dev/null.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "pipeline/driver.h"

namespace {

namespace fs = std::filesystem;
using namespace tessela;

constexpr float kRate = 0.3f;
constexpr int32_t kSlots = 5;
constexpr int32_t kSmallClusters = 2000;
constexpr int32_t kLargeCluster = kSmallClusters + 1;
constexpr int32_t kLargeRelations = 50000;

// The working folder with the demo's operator file, removed when the
// program ends; the small clusters are written by several gen-corpus
// processes at once.
void fill(const bench::GeneratedFolder& folder) {
  const std::string gen = folder.gen_corpus();
  const int32_t processes =
      std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()), 1, 16);
  const int32_t per_process = (kSmallClusters + processes - 1) / processes;
  std::string command = "pids=; ";
  for (int32_t first = 1; first <= kSmallClusters; first += per_process) {
    command += gen + " --first-cluster " + std::to_string(first) + " --clusters " +
               std::to_string(std::min(per_process, kSmallClusters - first + 1)) +
               " --docs 4 --sentences 40 --relations 300 --seed 1 >/dev/null & pids=\"$pids $!\"; ";
  }
  command += gen + " --first-cluster " + std::to_string(kLargeCluster) +
             " --docs 5 --sentences 2000 --relations " + std::to_string(kLargeRelations) +
             " --seed 7 >/dev/null || exit 1; for p in $pids; do wait $p || exit 1; done";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("gen-corpus failed (set TESSELA_SOURCE_DIR to the source folder)");
  }
  folder.add_demo_operators();
}

const bench::GeneratedFolder& generated() {
  static const bench::GeneratedFolder folder("pipeline");
  static const bool filled = (fill(folder), true);
  (void)filled;
  return folder;
}

// Runs clusters first..last in the generated folder, as the working folder,
// for as long as the benchmark asks.
void run_pipeline(benchmark::State& state, int32_t first, int32_t last,
                  const std::vector<std::string>& operators, const PipelineOptions& options) {
  const fs::path previous = fs::current_path();
  fs::current_path(generated().path());
  std::ofstream out("/dev/null");
  for (auto _ : state) {
    Diagnostics diagnostics;
    bool ok = GraphLoader(first, last, kRate, operators, 0, kSlots,
                          RunContext{out, diagnostics, options});
    if (!ok || !diagnostics.messages().empty()) {
      state.SkipWithError(("the run did not go cleanly: " + diagnostics.text()).c_str());
      break;
    }
  }
  fs::current_path(previous);
}

void per_cluster(benchmark::State& state, int32_t clusters) {
  state.SetItemsProcessed(state.iterations() * clusters);
  state.SetLabel("items = clusters");
}

void BM_BatchOfClusters(benchmark::State& state) {
  run_pipeline(state, 1, 200, {}, PipelineOptions{});
  per_cluster(state, 200);
}

void BM_ClustersOnThreads(benchmark::State& state) {
  PipelineOptions options;
  options.jobs = static_cast<int>(state.range(0));
  run_pipeline(state, 1, kSmallClusters, {}, options);
  per_cluster(state, kSmallClusters);
}

void BM_LargeClusterEndToEnd(benchmark::State& state) {
  PipelineOptions options;
  options.explain = state.range(0) != 0;
  run_pipeline(state, kLargeCluster, kLargeCluster, {"Contexto"}, options);
  state.SetItemsProcessed(state.iterations() * kLargeRelations);
  state.SetLabel("items = relations");
}

BENCHMARK(BM_BatchOfClusters)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClustersOnThreads)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LargeClusterEndToEnd)
    ->ArgName("explain")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
