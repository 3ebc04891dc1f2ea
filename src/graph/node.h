// A sentence node of a cluster's CST graph.
//
// A node's value is its three numbers, its text, its mark and its score. Its
// six adjacency lists are not part of that value: every copy of a node refers
// to the same lists, so an edge added through any copy shows through all of
// them, and copying a node never copies a list.
//
// Lifetime: a node made by one of the constructors owns its lists, and so does
// every copy of it. The neighbour entries stored in those lists refer to the
// neighbour's lists without owning them (this keeps the graph free of
// ownership cycles); they, and copies taken from them, are valid while an
// owning copy of the neighbour lives: the graph's document lists, a ranking,
// or the caller's own variable.
#ifndef TESSELA_GRAPH_NODE_H_
#define TESSELA_GRAPH_NODE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Adjacencias;

class NoSENCST {
 public:
  NoSENCST();
  NoSENCST(int32_t Nro_Sentença, int32_t Nro_Documento, int32_t Nro_Coleção,
           std::string Sentença);

  // Identity: the three numbers; text, mark, score and lists play no part.
  bool operator==(const NoSENCST& A) const;

  // flag 1: A is the source of a directed relation to this node (incidentes);
  // flag 2: A is the target of a directed relation from it (saentes);
  // flag 3: A is linked by an undirected relation (neutras);
  // any other flag adds nothing. Never de-duplicates.
  void adicionar_aresta(int32_t flag, const NoSENCST& A, std::string nome_aresta);

  // The shared lists; entry i of a name list names entry i of its node list.
  std::vector<NoSENCST>& incidentes() const;
  std::vector<NoSENCST>& saentes() const;
  std::vector<NoSENCST>& neutras() const;
  std::vector<std::string>& rel_incidentes() const;
  std::vector<std::string>& rel_saentes() const;
  std::vector<std::string>& rel_neutras() const;

  // Relation counts; each stores its count in pontuacao and returns it.
  int32_t pontuação_incidentes();
  int32_t pontuação_saentes();
  int32_t pontuação_neutras();
  int32_t pontuação_geral();

  // 1, 2 or 3 when A is linked to this node by a relation named exactly rel,
  // found first among incidentes, then saentes, then neutras; 0 otherwise.
  int32_t bre(const NoSENCST& A, const std::string& rel) const;

  // Like bre, for any relation: the first link to A sets rel to its name and
  // gives 1, 2 or 3; with no link the result is 0 and rel is left alone.
  int32_t buscarrel(const NoSENCST& A, std::string& rel) const;

  int32_t nro_sentenca = 0;
  int32_t nro_documento = 0;
  int32_t nro_colecao = 0;
  std::string sentenca;
  bool marcada = false;
  int32_t pontuacao = 0;

 private:
  // A copy of this node whose lists are not owned by the copy.
  NoSENCST vizinho() const;

  std::shared_ptr<Adjacencias> adj_;
};

struct Adjacencias {
  std::vector<NoSENCST> incidentes;
  std::vector<std::string> rel_incidentes;
  std::vector<NoSENCST> saentes;
  std::vector<std::string> rel_saentes;
  std::vector<NoSENCST> neutras;
  std::vector<std::string> rel_neutras;
};

#endif  // TESSELA_GRAPH_NODE_H_
