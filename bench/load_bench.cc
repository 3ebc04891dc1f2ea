// Loading one large cluster: 5 documents of 2,000 sentences and 50,000
// relations, written by scripts/gen-corpus in each form of annotation
// file (real: 0, the form annotators write, its attributes declared as
// enumerations and tokens; real: 1, CDATA declarations). Items are
// relations; bytes are those of the annotation file, so that bytes per
// second reads against what a bare parse of the file (xmllint --stream,
// scripts/bench) manages.
//
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench_util.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "graph/graph.h"
#include "xml/xml.h"

namespace {

namespace fs = std::filesystem;
using namespace tessela;

constexpr int32_t kDocuments = 5;
constexpr int32_t kRelations = 50000;

// The cluster in one form, in a temporary folder removed when the program
// ends.
class GeneratedCluster {
 public:
  explicit GeneratedCluster(const char* form) : folder_("load") {
    folder_.generate("--docs 5 --sentences 2000 --relations " + std::to_string(kRelations) +
                     " --seed 7 --form " + form);
    annotation_ = annotation_path(folder_.root(), 1);
    texts_ = segmented_texts_folder(folder_.root(), 1);
  }

  const std::string& annotation() const { return annotation_; }
  const std::string& texts() const { return texts_; }

 private:
  bench::GeneratedFolder folder_;
  std::string annotation_, texts_;
};

// The graph is built and destroyed inside the timed loop, as a run does
// for each cluster.
// The cluster in the form of the benchmark's argument "cdata".
const GeneratedCluster& cluster_of(const benchmark::State& state) {
  static const GeneratedCluster real("real"), cdata("cdata");
  return state.range(0) == 0 ? real : cdata;
}

void BM_LoadCluster(benchmark::State& state) {
  const GeneratedCluster& cluster = cluster_of(state);
  size_t nodes = 0;
  for (auto _ : state) {
    GrafoCST graph(1, kDocuments);
    RelationCounts counts{};
    Diagnostics diagnostics;
    Status s = load_annotations(cluster.annotation(), cluster.texts(), graph, counts, diagnostics);
    if (!s.ok() || !diagnostics.messages().empty()) {
      state.SkipWithError(
          ("the generated cluster did not load cleanly: " + s.message() + diagnostics.text())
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
BENCHMARK(BM_LoadCluster)->ArgName("cdata")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The annotation file's events alone, to a handler that does nothing with
// them: the plain reader (libxml2: 0) against libxml2's streaming parser
// (libxml2: 1), in each form.
struct Ignored {
  void on_start(std::string_view, std::span<const XmlAttribute>, long, bool) {}
  void on_end(std::string_view, long) {}
  void on_text(std::string_view, long) {}
  void on_problem(long, std::string_view) {}
};

void BM_ReadAnnotationEvents(benchmark::State& state) {
  const GeneratedCluster& cluster = cluster_of(state);
  const XmlParser parser = state.range(1) == 0 ? XmlParser::kPlain : XmlParser::kStreaming;
  Ignored ignored;
  XmlHandler handler = handler_for(ignored);
  handler.text = nullptr;
  for (auto _ : state) {
    Status s = read_xml(cluster.annotation(), parser, handler);
    if (!s.ok()) {
      state.SkipWithError(("the file was not read: " + s.message()).c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(fs::file_size(cluster.annotation())));
  state.SetLabel(parser == XmlParser::kPlain ? "the plain reader" : "libxml2, streaming");
}
BENCHMARK(BM_ReadAnnotationEvents)
    ->ArgNames({"cdata", "libxml2"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
