// A sentence node of a cluster's CST graph.
//
// A node is one sentence of one source text: its three numbers (its
// identity), its text, its word count and its last computed score. Its
// relations are not stored in the node but in its graph (graph/graph.h),
// which holds every node of a cluster in one table; a node only ever lives
// in that table and is named elsewhere (a ranking, a document list, a link)
// by its NodeId, its index there. A node is used with its graph, from one
// thread at a time.
#ifndef TESSELA_GRAPH_NODE_H_
#define TESSELA_GRAPH_NODE_H_

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tessela {

using NodeId = uint32_t;
inline constexpr NodeId kNoNode = std::numeric_limits<NodeId>::max();

// The three lists of a node's links, numbered as the relation test (bre)
// and the relation look-up (buscarrel) report them.
enum LinkList : int32_t {
  kNoLink = 0,
  kIncoming = 1,    // incidentes: the partner is the source of a directed relation
  kOutgoing = 2,    // saentes: the partner is the target of a directed relation
  kUndirected = 3,  // neutras: an undirected relation
};

class GrafoCST;

class NoSENCST {
 public:
  // Identity: the three numbers; text, score and links play no part.
  bool operator==(const NoSENCST& A) const {
    return nro_sentenca == A.nro_sentenca && nro_documento == A.nro_documento &&
           nro_colecao == A.nro_colecao;
  }

  // Relation counts over the node's three lists; each stores its count in
  // pontuacao and returns it (defined in general_ranking.cc).
  int32_t pontuação_incidentes();
  int32_t pontuação_saentes();
  int32_t pontuação_neutras();
  int32_t pontuação_geral();

  // The relation test and look-up, for outside callers: no program of this
  // project calls them (the stages ask the graph, GrafoCST::links_between).
  // Both read the graph's link index, which they may build (graph.h).
  //
  // 1, 2 or 3 when A is linked to this node by a relation named exactly rel,
  // found first among the incoming, then the outgoing, then the undirected
  // links; 0 otherwise.
  int32_t bre(const NoSENCST& A, std::string_view rel) const;
  // Like bre for any relation: the first link to A sets rel to its name and
  // gives 1, 2 or 3; with no link the result is 0 and rel is left alone.
  int32_t buscarrel(const NoSENCST& A, std::string& rel) const;

  NodeId id() const { return id_; }
  // WordsinString of the text, counted once when the node was made.
  int32_t words() const { return words_; }

  int32_t nro_sentenca = 0;
  int32_t nro_documento = 0;
  int32_t nro_colecao = 0;
  // The text, held by the graph (valid as long as the graph).
  std::string_view sentenca;
  int32_t pontuacao = 0;

 private:
  friend class GrafoCST;
  const GrafoCST* graph_ = nullptr;
  NodeId id_ = kNoNode;
  int32_t words_ = 1;
};

}  // namespace tessela

#endif  // TESSELA_GRAPH_NODE_H_
