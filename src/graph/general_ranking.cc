#include "graph/general_ranking.h"

#include <algorithm>

namespace tessela {

// --- Scores -----------------------------------------------------------------

int32_t NoSENCST::pontuação_incidentes() {
  pontuacao = graph_->count(id_, kIncoming);
  return pontuacao;
}

int32_t NoSENCST::pontuação_saentes() {
  pontuacao = graph_->count(id_, kOutgoing);
  return pontuacao;
}

int32_t NoSENCST::pontuação_neutras() {
  pontuacao = graph_->count(id_, kUndirected);
  return pontuacao;
}

int32_t NoSENCST::pontuação_geral() {
  int32_t sum = pontuação_incidentes();
  sum += pontuação_saentes();
  sum += pontuação_neutras();
  pontuacao = sum;
  return sum;
}

bool maior(const NoSENCST& a, const NoSENCST& b) { return a.pontuacao > b.pontuacao; }

// --- The ranking and its file -------------------------------------------------

void GrafoCST::operador_geral() {
  std::vector<NodeId> order;
  order.reserve(node_count());
  for (const std::vector<NodeId>& slot : documentos) {
    for (NodeId id : slot) {
      node(id).pontuação_geral();
      order.push_back(id);
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [this](NodeId a, NodeId b) { return maior(node(a), node(b)); });
  ranque = Ranking(std::move(order), node_count());
}

std::string ranking_file(const GrafoCST& G, const Ranking& ranking) {
  std::string content;
  for (size_t pos = 0; pos < ranking.size(); ++pos) {
    if (ranking.marcada(pos)) continue;
    const NoSENCST& no = G.node(ranking[pos]);
    content += 'D';
    content += std::to_string(no.nro_documento);
    content += "_S";
    content += std::to_string(no.nro_sentenca);
    content += ' ';
    content += no.sentenca;
    content += "\r\n\r\n";
  }
  return content;
}

void GrafoCST::imprimirRanke(const std::string& Nfile, const std::string& folder,
                             OutputSet& out) const {
  out.add(folder + Nfile, ranking_file(*this, ranque));
}

}  // namespace tessela
