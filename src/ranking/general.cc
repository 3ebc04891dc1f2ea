#include <algorithm>

#include "corpus/corpus.h"
#include "corpus/text_file.h"
#include "graph/graph.h"
#include "ranking/score.h"

void GrafoCST::operador_geral() {
  for (const auto& slot : documentos) {
    if (!slot) continue;
    for (NoSENCST& no : *slot) {
      no.pontuação_geral();
      ranque.push_back(no);
    }
  }
  std::stable_sort(ranque.begin(), ranque.end(), maior);
}

bool GrafoCST::imprimirRanke(const std::string& Nfile) const {
  std::string path = cluster_folder(read_corpus_root(), nro_colecao) + "/" + Nfile;
  std::string content;
  for (const NoSENCST& no : ranque) {
    if (no.marcada) continue;
    append_line(content, "D" + std::to_string(no.nro_documento) + "_S" +
                             std::to_string(no.nro_sentenca) + " " + no.sentenca);
    append_line(content, "");
  }
  return write_file(path, content);
}
