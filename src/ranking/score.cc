/*
 * Each scoring call overwrites pontuacao with what graph_ counts for this id, so maior compares
 * whatever the last call left.
 */
#include "ranking/score.h"

#include "graph/graph.h"

namespace tessela {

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

// The three calls clobber pontuacao in turn; the total gathers in sum and is stored last.
int32_t NoSENCST::pontuação_geral() {
  int32_t sum = pontuação_incidentes();
  sum += pontuação_saentes();
  sum += pontuação_neutras();
  pontuacao = sum;
  return sum;
}

bool maior(const NoSENCST& a, const NoSENCST& b) { return a.pontuacao > b.pontuacao; }

}  // namespace tessela
