#include "graph/node.h"

#include <utility>

NoSENCST::NoSENCST() : adj_(std::make_shared<Adjacencias>()) {}

NoSENCST::NoSENCST(int32_t Nro_Sentença, int32_t Nro_Documento,
                   int32_t Nro_Coleção, std::string Sentença)
    : nro_sentenca(Nro_Sentença),
      nro_documento(Nro_Documento),
      nro_colecao(Nro_Coleção),
      sentenca(std::move(Sentença)),
      adj_(std::make_shared<Adjacencias>()) {}

bool NoSENCST::operator==(const NoSENCST& A) const {
  return nro_sentenca == A.nro_sentenca && nro_documento == A.nro_documento &&
         nro_colecao == A.nro_colecao;
}

// The aliasing constructor with an empty owner gives a pointer that shares no
// ownership: a neighbour entry must not keep its neighbour's lists alive, or
// every edge would close an ownership cycle and no graph would ever be freed.
NoSENCST NoSENCST::vizinho() const {
  NoSENCST copia(*this);
  copia.adj_ = std::shared_ptr<Adjacencias>(std::shared_ptr<void>(), adj_.get());
  return copia;
}

void NoSENCST::adicionar_aresta(int32_t flag, const NoSENCST& A,
                                std::string nome_aresta) {
  switch (flag) {
    case 1:
      adj_->incidentes.push_back(A.vizinho());
      adj_->rel_incidentes.push_back(std::move(nome_aresta));
      break;
    case 2:
      adj_->saentes.push_back(A.vizinho());
      adj_->rel_saentes.push_back(std::move(nome_aresta));
      break;
    case 3:
      adj_->neutras.push_back(A.vizinho());
      adj_->rel_neutras.push_back(std::move(nome_aresta));
      break;
    default:
      break;
  }
}

std::vector<NoSENCST>& NoSENCST::incidentes() const { return adj_->incidentes; }
std::vector<NoSENCST>& NoSENCST::saentes() const { return adj_->saentes; }
std::vector<NoSENCST>& NoSENCST::neutras() const { return adj_->neutras; }
std::vector<std::string>& NoSENCST::rel_incidentes() const {
  return adj_->rel_incidentes;
}
std::vector<std::string>& NoSENCST::rel_saentes() const {
  return adj_->rel_saentes;
}
std::vector<std::string>& NoSENCST::rel_neutras() const {
  return adj_->rel_neutras;
}

namespace {

// Index of the first entry of `nos` that is A (and, when `rel` is given, whose
// name is exactly *rel), or -1.
long primeira_ligacao(const std::vector<NoSENCST>& nos,
                      const std::vector<std::string>& nomes, const NoSENCST& A,
                      const std::string* rel) {
  for (size_t i = 0; i < nos.size(); ++i) {
    if (nos[i] == A && (rel == nullptr || nomes[i] == *rel)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

// Searches incidentes, saentes and neutras in that order; gives 1, 2 or 3 for
// the list of the first match (its name in *nome when asked), 0 for none.
int32_t procurar(const Adjacencias& adj, const NoSENCST& A,
                 const std::string* rel, std::string* nome) {
  const std::vector<NoSENCST>* listas[] = {&adj.incidentes, &adj.saentes,
                                           &adj.neutras};
  const std::vector<std::string>* nomes[] = {&adj.rel_incidentes,
                                             &adj.rel_saentes, &adj.rel_neutras};
  for (int32_t k = 0; k < 3; ++k) {
    long i = primeira_ligacao(*listas[k], *nomes[k], A, rel);
    if (i >= 0) {
      if (nome != nullptr) *nome = (*nomes[k])[static_cast<size_t>(i)];
      return k + 1;
    }
  }
  return 0;
}

}  // namespace

int32_t NoSENCST::bre(const NoSENCST& A, const std::string& rel) const {
  return procurar(*adj_, A, &rel, nullptr);
}

int32_t NoSENCST::buscarrel(const NoSENCST& A, std::string& rel) const {
  return procurar(*adj_, A, nullptr, &rel);
}
