#include "corpus/driver.h"

#include <iostream>

#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "corpus/text_file.h"
#include "graph/graph.h"
#include "ranking/preferences.h"
#include "ranking/rerank.h"

namespace {

bool write_reranked(int32_t N, const std::vector<NoSENCST>& lista) {
  std::string content;
  for (const NoSENCST& no : lista) append_line(content, no.sentenca);
  return write_file("resPeloramaCST#" + std::to_string(N) + ".txt", content);
}

bool write_counts(const RelationCounts& counts) {
  std::string content;
  for (size_t i = 0; i < counts.size(); ++i) {
    append_line(content, std::string(kCountedRelationTypes[i]) + " " +
                             std::to_string(counts[i]));
  }
  return write_file("xrel.txt", content);
}

// One cluster, from its annotation file to its summary or re-ranked file.
// Its counts join the totals only when the cluster could be loaded.
bool process_cluster(const std::string& root, int32_t N, float TC,
                     const std::vector<std::string>& OPUSL, int32_t flag,
                     int32_t nmaxdocs, RelationCounts& totals) {
  std::string path = annotation_path(root, N);
  std::cout << path << std::endl;
  GrafoCST grafo(N, nmaxdocs);
  RelationCounts counts{};
  if (!load_annotations(path, segmented_texts_folder(root, N), grafo, counts)) {
    return false;
  }
  for (size_t i = 0; i < counts.size(); ++i) totals[i] += counts[i];
  bool ok = ApplyCSmethods(grafo, OPUSL);
  if (flag == 1) {
    ok = write_reranked(N, reranquearPelorama(N, grafo.ranque)) && ok;
  } else {
    ok = grafo.resumir(TC) && ok;
  }
  return ok;
}

}  // namespace

bool GraphLoader(int32_t NC1, int32_t NC2, float TC,
                 std::vector<std::string> OPUSL, int32_t flag,
                 int32_t nmaxdocs) {
  // Emptied first, so that a stale file never stands for this run; one
  // that cannot be created is reported once, here.
  const bool xrel_created = write_file("xrel.txt", "");
  bool ok = xrel_created;
  std::string root = read_corpus_root();
  RelationCounts totals{};
  // A wide counter: NC2 may be the largest int32 value.
  for (int64_t N = NC1; N <= NC2; ++N) {
    ok = process_cluster(root, static_cast<int32_t>(N), TC, OPUSL, flag,
                         nmaxdocs, totals) &&
         ok;
  }
  return xrel_created && write_counts(totals) && ok;
}
