// tessela-report over 50 generated clusters of realistic size (4 documents
// x 40 sentences, 300 relations each, written by scripts/gen-corpus, with
// the demo's operator file), run once by tessela-batch --explain --graph:
//   - the whole program, the layouts in parallel on every core, and on one;
//   - its parts: reading the corpus, the runs and the scores; laying the
//     50 graphs out; writing the page.
// Items are clusters, so items per second reads as clusters per second.
//
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/batch.h"
#include "bench_util.h"
#include "app/report.h"
#include "corpus/corpus.h"
#include "report/experiment.h"
#include "report/html.h"
#include "report/workers.h"

namespace {

namespace fs = std::filesystem;
using namespace tessela;

constexpr int32_t kClusters = 50;
constexpr char kRun[] = "runs/general";

std::string first_lines(const fs::path& file, int n) {
  std::ifstream in(file, std::ios::binary);
  std::string out, line;
  for (int k = 0; k < n && std::getline(in, line); ++k) out += line + "\n";
  return out;
}

// The working folder, made once and removed when the program ends: the
// corpus, a reference summary per cluster (the opening sentences of two of
// its documents, about as long as a summary), and the run.
class Experiment50 {
 public:
  Experiment50() : folder_("report") {
    folder_.generate("--clusters " + std::to_string(kClusters) +
                     " --docs 4 --sentences 40 --relations 300 --seed 1");
    folder_.add_demo_operators();
    for (int32_t n = 1; n <= kClusters; ++n) {
      const fs::path cluster = folder_.path() / cluster_folder("corpus/", n);
      const fs::path texts = cluster / "Textos-fonte segmentados";
      std::vector<fs::path> documents;
      for (const auto& e : fs::directory_iterator(texts)) documents.push_back(e.path());
      std::sort(documents.begin(), documents.end());
      fs::create_directories(cluster / "Sumarios");
      std::ofstream(cluster / "Sumarios/ref.txt", std::ios::binary)
          << first_lines(documents.at(0), 3) << first_lines(documents.at(1), 2);
    }
    std::ostringstream out, err;
    if (batch_main({"-C", folder_.path().string(), "--first", "1", "--last",
                    std::to_string(kClusters), "--explain", "--graph", "--output", kRun},
                   out, err) != 0) {
      throw std::runtime_error("tessela-batch failed: " + err.str());
    }
    fs::current_path(previous_);
  }
  const fs::path& path() const { return folder_.path(); }

  ExperimentRequest request() const {
    ExperimentRequest r;
    r.root = folder_.root();
    r.first = 1;
    r.last = kClusters;
    Diagnostics quiet;
    if (!make_systems({(folder_.path() / kRun).string()}, std::nullopt, {}, quiet, r.systems)
             .ok()) {
      throw std::runtime_error("the run's record cannot be read");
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

void BM_WholeReport(benchmark::State& state) {
  const std::string folder = experiment().path().string();
  const int jobs = state.range(0) == 0 ? default_workers() : static_cast<int>(state.range(0));
  const fs::path here = fs::current_path();
  for (auto _ : state) {
    std::ostringstream out, err;
    int status = report_main({"-C", folder, "--first", "1", "--last", std::to_string(kClusters),
                              "--run", kRun, "--jobs", std::to_string(jobs), "-o", "report.html"},
                             out, err);
    if (status != 0) state.SkipWithError(err.str().c_str());
  }
  fs::current_path(here);  // report_main entered the folder
  per_cluster(state);
  state.counters["workers"] = jobs;
}

void BM_ReadExperiment(benchmark::State& state) {
  const ExperimentRequest request = experiment().request();
  for (auto _ : state) {
    Diagnostics diagnostics;
    Experiment e = read_experiment(request, diagnostics);
    benchmark::DoNotOptimize(e.clusters.data());
  }
  per_cluster(state);
}

// The bounds of tessela-report's defaults, which every generated graph is
// well within.
const LayoutBounds kBounds{400, 1000, 120};

void BM_LayOutGraphs(benchmark::State& state) {
  Diagnostics diagnostics;
  Experiment e = read_experiment(experiment().request(), diagnostics);
  for (auto _ : state) {
    lay_out_graphs(e, default_workers(), kBounds, diagnostics);
    benchmark::DoNotOptimize(e.clusters.front().svg.data());
  }
  per_cluster(state);
}

void BM_WritePage(benchmark::State& state) {
  Diagnostics diagnostics;
  Experiment e = read_experiment(experiment().request(), diagnostics);
  lay_out_graphs(e, default_workers(), kBounds, diagnostics);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string page = report_page(e, "tessela-report");
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  per_cluster(state);
  state.counters["page_MB"] = static_cast<double>(bytes) / 1e6;
}

// Wall-clock time: the layouts run in other processes.
BENCHMARK(BM_WholeReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadExperiment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayOutGraphs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
