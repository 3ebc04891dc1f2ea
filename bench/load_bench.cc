// Loading one large cluster: 5 documents of 2,000 sentences and 50,000
// relations, in the shape of the real annotation files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "corpus/annotation.h"
#include "graph/graph.h"

namespace {

constexpr int kDocuments = 5;
constexpr int kSentences = 2000;
constexpr int kRelations = 50000;

void write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string identifier(int document) {
  return "D" + std::to_string(document) + "_C1_Jornal" + std::to_string(document) +
         ".txt";
}

// A generated corpus in a temporary folder, removed at exit.
class Corpus {
 public:
  Corpus() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessela-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    texts_ = folder_ + "/Textos-fonte segmentados/";
    annotation_ = folder_ + "/Cluster1.xml";
    std::filesystem::create_directories(texts_);
    for (int d = 1; d <= kDocuments; ++d) write(texts_ + identifier(d), text(d));
    write(annotation_, annotations());
  }
  ~Corpus() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::string& annotation() const { return annotation_; }
  const std::string& texts() const { return texts_; }

 private:
  static std::string text(int document) {
    std::string bytes;
    for (int s = 1; s <= kSentences; ++s) {
      bytes += "Frase " + std::to_string(s) + " do documento " +
               std::to_string(document) +
               ", sobre o terremoto que atingiu a regi\xe3o central do pa\xeds.\r\n";
    }
    return bytes;
  }

  static std::string annotations() {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> document(1, kDocuments);
    std::uniform_int_distribution<int> sentence(1, kSentences);
    std::uniform_int_distribution<size_t> type(0, kCountedRelationTypes.size() - 1);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE CST [\r\n<!ELEMENT CSTRelations (R*)>\r\n"
        "<!ELEMENT R (RELATION)>\r\n<!ELEMENT RELATION EMPTY>\r\n]>\r\n"
        "<CSTRelations>\r\n";
    for (int r = 0; r < kRelations; ++r) {
      xml += "<R SDID=\"" + identifier(document(random)) + "\" SSENT=\"" +
             std::to_string(sentence(random)) + "\" TDID=\"" +
             identifier(document(random)) + "\" TSENT=\"" +
             std::to_string(sentence(random)) + "\">\r\n   <RELATION TYPE=\"" +
             std::string(kCountedRelationTypes[type(random)]) +
             "\" JUDGE=\"Jo\xc3\xa3o\"/>\r\n</R>\r\n";
    }
    xml += "</CSTRelations>\r\n";
    return xml;
  }

  std::string folder_, texts_, annotation_;
};

void BM_LoadCluster(benchmark::State& state) {
  static const Corpus corpus;
  for (auto _ : state) {
    GrafoCST graph(1, kDocuments);
    RelationCounts counts{};
    if (!load_annotations(corpus.annotation(), corpus.texts(), graph, counts)) {
      state.SkipWithError("the generated cluster did not load");
      break;
    }
    benchmark::DoNotOptimize(graph.documentos.data());
  }
  state.SetItemsProcessed(state.iterations() * kRelations);
}
BENCHMARK(BM_LoadCluster)->Unit(benchmark::kMillisecond);

}  // namespace
