#include "ranking/score.h"

#include "graph/node.h"

int32_t NoSENCST::pontuação_incidentes() {
  pontuacao = static_cast<int32_t>(incidentes().size());
  return pontuacao;
}

int32_t NoSENCST::pontuação_saentes() {
  pontuacao = static_cast<int32_t>(saentes().size());
  return pontuacao;
}

int32_t NoSENCST::pontuação_neutras() {
  pontuacao = static_cast<int32_t>(neutras().size());
  return pontuacao;
}

int32_t NoSENCST::pontuação_geral() {
  int32_t soma = pontuação_incidentes();
  soma += pontuação_saentes();
  soma += pontuação_neutras();
  pontuacao = soma;
  return soma;
}

bool maior(const NoSENCST& a, const NoSENCST& b) {
  return a.pontuacao > b.pontuacao;
}
