#include "graph/graph.h"

#include <stdexcept>
#include <utility>

namespace {

uint64_t chave(int32_t sentenca, int32_t colecao) {
  return uint64_t{static_cast<uint32_t>(sentenca)} << 32 |
         static_cast<uint32_t>(colecao);
}

}  // namespace

GrafoCST::GrafoCST(int32_t Nro_coleção, int32_t nmaxdocs)
    : documentos(nmaxdocs > 0 ? static_cast<size_t>(nmaxdocs) : 0),
      nro_colecao(Nro_coleção),
      posicoes_(documentos.size()) {}

// Finds the node as the linear buscarNoGrafo would, without walking the list
// on every relation: a large cluster names each of its sentences many times.
NoSENCST& GrafoCST::adicionar_no(int32_t NSEN, int32_t NDOC, std::string SEN) {
  if (NDOC < 1 || static_cast<size_t>(NDOC) > documentos.size()) {
    throw std::out_of_range("document number " + std::to_string(NDOC) +
                            " has no slot");
  }
  std::unique_ptr<std::vector<NoSENCST>>& slot =
      documentos[static_cast<size_t>(NDOC - 1)];
  if (!slot) slot = std::make_unique<std::vector<NoSENCST>>();
  std::vector<NoSENCST>& lista = *slot;
  Posicoes& indice = posicoes_[static_cast<size_t>(NDOC - 1)];
  if (indice.lista != &lista || indice.vistos > lista.size()) {
    indice = Posicoes{&lista, 0, {}};
  }
  for (; indice.vistos < lista.size(); ++indice.vistos) {
    const NoSENCST& no = lista[indice.vistos];
    if (no.nro_documento != NDOC) continue;  // never equal to a node of NDOC
    indice.posicao.try_emplace(chave(no.nro_sentenca, no.nro_colecao),
                               static_cast<int32_t>(indice.vistos));
  }
  auto [onde, novo] = indice.posicao.try_emplace(
      chave(NSEN, nro_colecao), static_cast<int32_t>(lista.size()));
  if (novo) {
    lista.emplace_back(NSEN, NDOC, nro_colecao, std::move(SEN));
    indice.vistos = lista.size();
  }
  return lista[static_cast<size_t>(onde->second)];
}

namespace {

bool nao_dirigida(const std::string& REL) {
  return REL == "Overlap" || REL == "Contradiction" || REL == "Identity" ||
         REL == "Equivalence";
}

}  // namespace

void GrafoCST::adicionar_aresta(NoSENCST& a, NoSENCST& b, std::string REL) {
  if (nao_dirigida(REL)) {
    a.adicionar_aresta(3, b, REL);
    b.adicionar_aresta(3, a, std::move(REL));
  } else {
    a.adicionar_aresta(2, b, REL);
    b.adicionar_aresta(1, a, std::move(REL));
  }
}

bool buscarNoGrafo(const std::vector<NoSENCST>* vec, const NoSENCST& s,
                   int32_t& pos) {
  pos = -1;
  if (vec == nullptr) {
    pos = 0;
    return true;
  }
  for (const NoSENCST& no : *vec) {
    ++pos;
    if (no == s) return false;
  }
  ++pos;
  return true;
}
