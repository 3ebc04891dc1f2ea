// The annotation loader under arbitrary bytes: the input is the annotation
// file of cluster 1, read against a fixed segmented-texts folder. A cluster
// that loads is ranked and summarised into its folder, as the driver does.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "fuzz_util.h"
#include "graph/graph.h"

namespace {

constexpr int32_t kCluster = 1;
constexpr int32_t kSlots = 5;

std::string annotation;
std::string texts;

// Texts named as the test fixtures name theirs, so that the fixtures'
// annotation files make good seeds; with CR LF and LF line ends, an empty
// line, a last line without its end, and a directory where a text could be.
void make_corpus() {
  fuzz::put_file("Corpus_root_folder.txt", "corpus/\r\n");
  const std::string root = read_corpus_root();
  annotation = annotation_path(root, kCluster);
  texts = segmented_texts_folder(root, kCluster);
  std::filesystem::create_directories(texts);
  std::filesystem::create_directories(cluster_folder(root, kCluster) + "/CST");
  std::filesystem::create_directories(texts + "D4_pasta.txt");
  fuzz::put_file(texts + "D1_C1_Folha.txt",
                 "Um terremoto atingiu o Chile.\r\nPelo menos 40 mortos.\r\n\r\n"
                 "O presidente falou.\r\nEscolas fechadas.\r\nO \xed" "ndice <maior>.\r\n");
  fuzz::put_file(texts + "D2_C1_Estadao.txt",
                 "Um tremor sacudiu o Chile.\nMortos chegam a 40.\n"
                 "\"A ajuda chega\", disse.\nCasas destru\xed" "das.\nAeroporto fechado.\n");
  fuzz::put_file(texts + "D3_C1_Jornal.txt.seg",
                 "Terremoto deixa 40 mortos.\nEstado de emerg\xea" "ncia.\n"
                 "Magnitude 7,2.\nR\xe9" "plicas \xe0" " noite.");
  fuzz::put_file(texts + "D3_C2_Globo.txt", "Chuvas em S\xe3" "o Paulo.\nTr\xe2" "nsito parado.\n");
  fuzz::put_file(texts + "D4_C2_Folha.txt", "A cidade alagou.\nCongestionamento.\n");
  fuzz::put_file(texts + "D5_C2_Estadao.txt", "Alerta da Defesa Civil.\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  make_corpus();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::put_file(annotation, data, size);
  GrafoCST graph(kCluster, kSlots);
  RelationCounts counts{};
  if (!load_annotations(annotation, texts, graph, counts)) return 0;

  size_t nodes = 0;
  for (size_t d = 0; d < graph.documentos.size(); ++d) {
    if (!graph.documentos[d]) continue;
    for (const NoSENCST& no : *graph.documentos[d]) {
      fuzz::check(no.nro_documento == static_cast<int32_t>(d + 1));
      fuzz::check(no.nro_sentenca >= 1);
      ++nodes;
    }
  }
  graph.operador_geral();
  fuzz::check(graph.ranque.size() == nodes);
  graph.resumir(0.3f);
  return 0;
}
