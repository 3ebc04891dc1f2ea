#include "graph/general_ranking.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
void append_entry_head(std::string& bytes, const NoSENCST& node) {
  bytes += 'D';
  bytes += std::to_string(node.nro_documento);
  bytes += "_S";
  bytes += std::to_string(node.nro_sentenca);
  bytes += ' ';
}

// The entries of a ranking file, written in pieces of about this size: a
// buffer that stays in the cache, where the whole file of a large cluster
// (tens of megabytes) would be new memory, filled once only to be copied
// out.
constexpr size_t kPieceBytes = size_t{1} << 16;

Status write_entries(const GrafoCST& G, const std::vector<NodeId>& entries,
                     const FileContent::Writer& write) {
  std::string piece;
  piece.reserve(kPieceBytes + 64);
  // The ranking visits the nodes, and their texts, in no order memory
  // knows: each is asked for some entries ahead, the node first, then its
  // sentence's first lines.
  constexpr size_t kNodeAhead = 16, kTextAhead = 8;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (k + kNodeAhead < entries.size()) __builtin_prefetch(&G.node(entries[k + kNodeAhead]));
    if (k + kTextAhead < entries.size()) {
      const std::string_view text = G.node(entries[k + kTextAhead]).sentenca;
      __builtin_prefetch(text.data());
      if (text.size() > 64) __builtin_prefetch(text.data() + 64);
    }
    const NoSENCST& node = G.node(entries[k]);
    append_entry_head(piece, node);
    if (node.sentenca.size() >= kPieceBytes) {
      // A long sentence goes out as it is, without a copy.
      if (Status s = write(piece); !s.ok()) return s;
      piece.clear();
      if (Status s = write(node.sentenca); !s.ok()) return s;
    } else {
      piece += node.sentenca;
    }
    piece += "\r\n\r\n";
    if (piece.size() >= kPieceBytes) {
      if (Status s = write(piece); !s.ok()) return s;
      piece.clear();
    }
  }
  return piece.empty() ? Status() : write(piece);
}

}  // namespace

FileContent ranking_file(const GrafoCST& G, const Ranking& ranking) {
  // The order as it stands now (the ranking goes on changing), and the
  // size of the file, which the writer is told before it is made. The size
  // does not depend on the order: it is summed over the nodes in the order
  // they lie in memory, where the ranking's order would visit them at
  // random.
  std::vector<NodeId> entries;
  entries.reserve(ranking.size());
  std::vector<bool> listed(G.node_count());
  for (size_t pos = 0; pos < ranking.size(); ++pos) {
    if (ranking.marcada(pos)) continue;
    entries.push_back(ranking[pos]);
    listed[ranking[pos]] = true;
  }
  size_t bytes = 0;
  for (NodeId id = 0; id < listed.size(); ++id) {
    if (!listed[id]) continue;
    const NoSENCST& node = G.node(id);
    bytes += 1 + decimal_digits(node.nro_documento) + 2 + decimal_digits(node.nro_sentenca) + 1 +
             node.sentenca.size() + 4;
  }
  if (entries.empty()) return FileContent();
  return FileContent::made_when_written(
      bytes, [&G, entries = std::move(entries)](const FileContent::Writer& write) {
        return write_entries(G, entries, write);
      });
}

void GrafoCST::imprimirRanke(const std::string& Nfile, const std::string& folder,
                             OutputSet& out) const {
  out.add(folder + Nfile, ranking_file(*this, ranque));
}

}  // namespace tessela
