// Loading one large cluster: 5 documents of 2,000 sentences and 50,000
// relations, in the shape of the real annotation files, written by
// scripts/gen-corpus. Items are relations; bytes are those of the
// annotation file, so that bytes per second reads against what a bare
// parse of the file (xmllint --stream, scripts/bench) manages.
//
// gen-corpus is found in $TESSELA_SOURCE_DIR/scripts/, else beside the
// build folder the benchmark was run from (build-bench/../scripts/), else
// in the current folder's scripts/.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "graph/graph.h"

namespace {

namespace fs = std::filesystem;
using namespace tessela;

constexpr int32_t kDocuments = 5;
constexpr int32_t kRelations = 50000;

std::string shell_quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

fs::path source_dir() {
  if (const char* env = std::getenv("TESSELA_SOURCE_DIR"); env && *env) return env;
  std::error_code ignored;
  fs::path exe = fs::read_symlink("/proc/self/exe", ignored);
  if (!exe.empty() && fs::exists(exe.parent_path().parent_path() / "scripts/gen-corpus")) {
    return exe.parent_path().parent_path();
  }
  return fs::current_path();
}

// The cluster, in a temporary folder removed when the program ends.
class GeneratedCluster {
 public:
  GeneratedCluster() {
    std::string pattern = (fs::temp_directory_path() / "tessela-load-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    const std::string command =
        "python3 " + shell_quoted((source_dir() / "scripts/gen-corpus").string()) + " " +
        shell_quoted(folder_.string()) + " --docs 5 --sentences 2000 --relations " +
        std::to_string(kRelations) + " --seed 7 >/dev/null";
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("gen-corpus failed: " + command +
                               " (set TESSELA_SOURCE_DIR to the source folder)");
    }
    const std::string root = (folder_ / "corpus").string() + "/";
    annotation_ = annotation_path(root, 1);
    texts_ = segmented_texts_folder(root, 1);
  }
  ~GeneratedCluster() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  GeneratedCluster(const GeneratedCluster&) = delete;
  GeneratedCluster& operator=(const GeneratedCluster&) = delete;

  const std::string& annotation() const { return annotation_; }
  const std::string& texts() const { return texts_; }

 private:
  fs::path folder_;
  std::string annotation_, texts_;
};

// The graph is built and destroyed inside the timed loop, as a run does
// for each cluster.
void BM_LoadCluster(benchmark::State& state) {
  static const GeneratedCluster cluster;
  size_t nodes = 0;
  for (auto _ : state) {
    GrafoCST graph(1, kDocuments);
    RelationCounts counts{};
    Diagnostics diagnostics;
    Status s = load_annotations(cluster.annotation(), cluster.texts(), graph, counts,
                                diagnostics);
    if (!s.ok() || !diagnostics.messages().empty()) {
      state.SkipWithError(("the generated cluster did not load cleanly: " + s.message() +
                           diagnostics.text())
                              .c_str());
      break;
    }
    nodes = graph.node_count();
    benchmark::DoNotOptimize(graph.edges().data());
  }
  state.SetItemsProcessed(state.iterations() * kRelations);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(fs::file_size(cluster.annotation())));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetLabel("items = relations");
}
BENCHMARK(BM_LoadCluster)->Unit(benchmark::kMillisecond);

}  // namespace
