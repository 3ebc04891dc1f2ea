// The CST graph of one cluster: its sentence nodes by document, and the
// ranking that the ranking, operator and summary stages work on.
//
// A graph lives for the processing of one cluster. It owns its document lists
// and its ranking; the nodes in them own their adjacency lists (graph/node.h).
#ifndef TESSELA_GRAPH_GRAPH_H_
#define TESSELA_GRAPH_GRAPH_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph/node.h"

class GrafoCST {
 public:
  GrafoCST(int32_t Nro_coleção, int32_t nmaxdocs);

  // Adds sentence NSEN of document NDOC unless the document's list already
  // holds it (then SEN is ignored), and returns the stored node. The
  // reference is valid until the next node is added to that document.
  // NDOC must lie in 1..number of slots: throws std::out_of_range otherwise.
  // Takes constant time: the graph keeps where each node of a list stands.
  // Nodes appended to a list directly are found too, and a list replaced or
  // cut short is indexed afresh; a stored node must not be replaced in place
  // (by assignment to its numbers, or by removing and appending as many).
  NoSENCST& adicionar_no(int32_t NSEN, int32_t NDOC, std::string SEN);

  // Undirected for "Overlap", "Contradiction", "Identity" and "Equivalence"
  // (exactly so written), directed from a to b for every other name.
  void adicionar_aresta(NoSENCST& a, NoSENCST& b, std::string REL);

  // Scores every node and appends a copy of each to ranque, then sorts
  // ranque, highest score first (stable: ties keep slot and list order).
  void operador_geral();

  // Writes the unmarked entries of ranque to the file Nfile of the cluster
  // folder. False, with the path reported on stderr, when the file could not
  // be written.
  bool imprimirRanke(const std::string& Nfile) const;

  // The word budget: the word count of the longest document times TC.
  int32_t nsencompressao(float TC) const;

  // Selects the summary from the head of ranque within the budget for TC and
  // writes the two summary files of the cluster. False, with the path
  // reported on stderr, when a file could not be written.
  bool resumir(float TC) const;

  // Slot k - 1 holds the nodes of document k; null until its first node.
  std::vector<std::unique_ptr<std::vector<NoSENCST>>> documentos;
  std::vector<NoSENCST> ranque;
  int32_t nro_colecao;

 private:
  // Where the nodes of one document list stand, by sentence and collection
  // number (the document is the list's own), first occurrence kept: what
  // buscarNoGrafo would find. Brought up to date on each use.
  struct Posicoes {
    const std::vector<NoSENCST>* lista = nullptr;
    size_t vistos = 0;
    std::unordered_map<uint64_t, int32_t> posicao;
  };
  std::vector<Posicoes> posicoes_;
};

// Looks for s (by its three numbers) in vec, which may be null. True when it
// is not there, with pos the index an appended node would take; false when
// it is, with pos its index.
bool buscarNoGrafo(const std::vector<NoSENCST>* vec, const NoSENCST& s,
                   int32_t& pos);

#endif  // TESSELA_GRAPH_GRAPH_H_
