// The general summary of a cluster: the selection from the head of a ranking
// and the two summary files. GrafoCST::resumir (graph/graph.h) joins them.
#ifndef TESSELA_SUMMARY_SUMMARY_H_
#define TESSELA_SUMMARY_SUMMARY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "graph/node.h"

// A CST relation between a summary sentence and another summary sentence.
struct NotaRelacao {
  int32_t nro_sentenca;
  int32_t nro_documento;
  std::string relacao;  // as stored in the sentence's relation-name list
};

// A selected sentence (a copy of its ranking entry) with its notes, in the
// ranking order of the partners.
struct SentencaResumo {
  NoSENCST no;
  std::vector<NotaRelacao> notas;
};

// The window is the head of ranque up to and including the first entry that
// takes the running word total above L + 10 (the whole ranking when none
// does). Its unmarked entries are selected, in ranking order; marked entries
// count toward the total but are neither selected nor noted. Each selected
// entry E gets a note for every other unmarked window entry P for which
// E.buscarrel(P) finds a relation.
std::vector<SentencaResumo> selecionar_resumo(const std::vector<NoSENCST>& ranque,
                                              int32_t L);

// "<S" n "_D" d, then ":S" n "_D" d "(" relation ")" per note, then ">".
std::string linha_marcador(const SentencaResumo& s);

// "resCluster<N>_TC <rate>.txt" and "resCluster<N>v1._TC<rate>.txt", rate
// printed as "%0.2f" prints TC widened to double.
std::string nome_resumo_anotado(int32_t nro_colecao, float TC);
std::string nome_resumo_simples(int32_t nro_colecao, float TC);

// Create or replace the file at path: the annotated file holds the tag line
// and the sentence of each entry, the plain file the sentences alone. False,
// reported on stderr, when the file could not be written.
bool escrever_resumo_anotado(const std::string& path,
                             const std::vector<SentencaResumo>& resumo);
bool escrever_resumo_simples(const std::string& path,
                             const std::vector<SentencaResumo>& resumo);

#endif  // TESSELA_SUMMARY_SUMMARY_H_
