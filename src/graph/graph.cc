#include "graph/graph.h"

#include <stdexcept>
#include <utility>

GrafoCST::GrafoCST(int32_t Nro_coleção, int32_t nmaxdocs)
    : documentos(nmaxdocs > 0 ? static_cast<size_t>(nmaxdocs) : 0),
      nro_colecao(Nro_coleção) {}

NoSENCST& GrafoCST::adicionar_no(int32_t NSEN, int32_t NDOC, std::string SEN) {
  if (NDOC < 1 || static_cast<size_t>(NDOC) > documentos.size()) {
    throw std::out_of_range("document number " + std::to_string(NDOC) +
                            " has no slot");
  }
  NoSENCST candidato(NSEN, NDOC, nro_colecao, std::move(SEN));
  std::unique_ptr<std::vector<NoSENCST>>& slot =
      documentos[static_cast<size_t>(NDOC - 1)];
  int32_t pos = 0;
  if (buscarNoGrafo(slot.get(), candidato, pos)) {
    if (!slot) slot = std::make_unique<std::vector<NoSENCST>>();
    slot->push_back(std::move(candidato));
  }
  return (*slot)[static_cast<size_t>(pos)];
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
