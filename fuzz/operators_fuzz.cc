// The operator loader and rule execution under arbitrary bytes: the input
// is an "operatorsv.xml"; every operator it yields runs over a fresh copy of
// a fixed ranking whose sentences are linked by relations of every type.
// A run may reorder and mark entries, never lose or repeat one.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "corpus/annotation.h"
#include "fuzz_util.h"
#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/loader.h"

namespace {

GrafoCST* graph = nullptr;  // lives as long as the process: its nodes' lists
                            // back the ranking's entries
std::vector<std::pair<int32_t, int32_t>> identities;  // sorted

// Ten sentences of 1 to 9 words in three documents. Each relation type links
// one pair; the types the operator file spells differently, and a type no
// operator names, are there too.
void make_ranking() {
  graph = new GrafoCST(1, 3);
  const char* texts[] = {"Um.", "Dois ditos.", "Tres palavras aqui.",
                         "Quatro palavras bem ditas.", "Cinco  com espaco duplo.",
                         "Seis palavras numa frase curta.", " Sete com espaco no inicio.",
                         "Oito palavras nesta frase um pouco maior.",
                         "Nove palavras nesta frase que e a mais longa.", ""};
  for (int32_t i = 0; i < 10; ++i) graph->adicionar_no(i / 3 + 1, i % 3 + 1, texts[i]);
  // adicionar_no's references last until the next node of the document:
  // look every node up again once all are in.
  auto no = [](int32_t i) -> NoSENCST& {
    return (*graph->documentos[static_cast<size_t>(i % 3)])[static_cast<size_t>(i / 3)];
  };
  std::vector<std::string> types(kCountedRelationTypes.begin(), kCountedRelationTypes.end());
  types.push_back("Indirect_Speech");
  types.push_back("elaboration");
  for (size_t t = 0; t < types.size(); ++t) {
    int32_t a = static_cast<int32_t>(t % 10);
    int32_t b = static_cast<int32_t>((t * 3 + 1) % 10);
    graph->adicionar_aresta(no(a), no(b), types[t]);
    graph->adicionar_aresta(no(b), no(a), types[(t + 5) % types.size()]);
  }
  graph->adicionar_aresta(no(4), no(4), "Overlap");
  graph->adicionar_aresta(no(7), no(7), "Elaboration");
  graph->operador_geral();
  graph->ranque[3].marcada = true;
  for (const NoSENCST& e : graph->ranque) {
    identities.emplace_back(e.nro_documento, e.nro_sentenca);
  }
  std::sort(identities.begin(), identities.end());
}

// Every entry of the fixed ranking is still there, exactly once.
bool same_entries(const std::vector<NoSENCST>& ranque) {
  std::vector<std::pair<int32_t, int32_t>> now;
  for (const NoSENCST& e : ranque) now.emplace_back(e.nro_documento, e.nro_sentenca);
  std::sort(now.begin(), now.end());
  return now == identities;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  make_ranking();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::put_file("operatorsv.xml", data, size);
  OperatorList operators;
  load_operator_file("operatorsv.xml", operators);
  for (const auto& op : operators) {
    std::vector<NoSENCST> ranque = graph->ranque;
    OperatorExecutor(op.get(), ranque);
    fuzz::check(same_entries(ranque));
  }
  // One after another over the same ranking, as a preference and then
  // "Redundancy" run: each meets the order and the marks the others left.
  std::vector<NoSENCST> ranque = graph->ranque;
  for (const auto& op : operators) OperatorExecutor(op.get(), ranque);
  fuzz::check(same_entries(ranque));
  return 0;
}
