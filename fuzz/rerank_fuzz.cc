// The external-ranking reader under arbitrary bytes: the input is
// "Debug1.txt", re-ranked against a fixed ranking of cluster 1.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "graph/graph.h"
#include "ranking/rerank.h"

namespace {

constexpr int32_t kCluster = 1;

GrafoCST* graph = nullptr;  // lives as long as the process: its nodes' lists
                            // back the ranking's entries

// Copies of the nodes, which share the stored nodes' lists: a reference
// from adicionar_no goes stale when its document gets another node.
void make_ranking() {
  graph = new GrafoCST(kCluster, 3);
  NoSENCST a = graph->adicionar_no(1, 1, "O presidente chegou.");
  NoSENCST b = graph->adicionar_no(2, 1, "Choveu muito ontem.");
  graph->adicionar_aresta(a, b, "Elaboration");
  NoSENCST c = graph->adicionar_no(1, 2, "O presidente chegou.");
  NoSENCST d = graph->adicionar_no(2, 2, "Houve  dois espa\xe7os.");
  graph->adicionar_aresta(c, d, "Overlap");
  NoSENCST e = graph->adicionar_no(1, 3, "");
  NoSENCST f = graph->adicionar_no(2, 3, "<marcada>");
  graph->adicionar_aresta(e, f, "Identity");
  graph->operador_geral();
  graph->ranque.back().marcada = true;
}

bool is_white(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' ||
         ch == '\r';
}

// Every entry needs an opening word: a word whose first byte is "<".
size_t opening_words(const uint8_t* data, size_t size) {
  size_t count = 0;
  for (size_t i = 0; i < size; ++i) {
    bool starts = i == 0 || is_white(static_cast<char>(data[i - 1]));
    if (starts && data[i] == '<') ++count;
  }
  return count;
}

// An entry's text is its words joined by single spaces, so it holds no
// other white space and no two spaces in a row.
bool plain_text(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != ' ' && is_white(s[i])) return false;
    if (s[i] == ' ' && i + 1 < s.size() && s[i + 1] == ' ') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  make_ranking();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::put_file("Debug1.txt", data, size);
  const std::vector<NoSENCST> result = reranquearPelorama(kCluster, graph->ranque);
  fuzz::check(result.size() <= opening_words(data, size));
  for (size_t i = 0; i < result.size(); ++i) {
    const NoSENCST& no = result[i];
    fuzz::check(no.nro_sentenca == -1 && no.nro_colecao == kCluster && !no.marcada);
    fuzz::check(no.incidentes().empty() && no.saentes().empty() && no.neutras().empty());
    fuzz::check(no.sentenca.size() <= size && plain_text(no.sentenca));
    fuzz::check(i == 0 || result[i - 1].pontuacao >= no.pontuacao);
  }
  return 0;
}
