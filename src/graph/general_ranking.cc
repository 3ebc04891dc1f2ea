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

namespace {

size_t decimal_digits(int32_t n) { return std::to_string(n).size(); }

// "D<document>_S<sentence> "
void append_entry_head(FileContent& content, const NoSENCST& node) {
  content.append("D");
  content.append(std::to_string(node.nro_documento));
  content.append("_S");
  content.append(std::to_string(node.nro_sentenca));
  content.append(" ");
}

}  // namespace

FileContent ranking_file(const GrafoCST& G, const Ranking& ranking) {
  // The bytes of its own, counted first: the file is held in one buffer of
  // its size, beside the views.
  size_t own = 0;
  for (size_t pos = 0; pos < ranking.size(); ++pos) {
    if (ranking.marcada(pos)) continue;
    const NoSENCST& node = G.node(ranking[pos]);
    own += 1 + decimal_digits(node.nro_documento) + 2 + decimal_digits(node.nro_sentenca) + 1 + 4;
    if (node.sentenca.size() < FileContent::kViewBytes) own += node.sentenca.size();
  }
  FileContent content;
  content.reserve(own);
  for (size_t pos = 0; pos < ranking.size(); ++pos) {
    if (ranking.marcada(pos)) continue;
    const NoSENCST& node = G.node(ranking[pos]);
    append_entry_head(content, node);
    content.append_kept(node.sentenca);
    content.append("\r\n\r\n");
  }
  return content;
}

void GrafoCST::imprimirRanke(const std::string& Nfile, const std::string& folder,
                             OutputSet& out) const {
  out.add(folder + Nfile, ranking_file(*this, ranque));
}

}  // namespace tessela
