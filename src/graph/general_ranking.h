// The general ranking: each sentence scored by its number of relations,
// the order by those scores, and the ranking file.
//
// The scoring operations are members of NoSENCST (graph/node.h), and
// GrafoCST::operador_geral and GrafoCST::imprimirRanke (graph/graph.h) build
// and write the ranking; all of them are defined in general_ranking.cc.
// This header adds the two free functions they are made of.
//
// Threads: as the graph's (graph.h): one graph from one thread at a time.
#ifndef TESSELA_GRAPH_GENERAL_RANKING_H_
#define TESSELA_GRAPH_GENERAL_RANKING_H_

#include <string>

#include "graph/graph.h"

namespace tessela {

// True when a scores higher than b: the order of every ranking sort, which
// is always a stable sort, so that equal scores keep their previous order.
bool maior(const NoSENCST& a, const NoSENCST& b);

// The content of a ranking file: for each unmarked entry of ranking, in
// order, "D<document>_S<sentence> <text>" and an empty line, CR LF ends.
// The order is taken as it stands; the bytes are made from G's nodes as the
// file is written (FileContent::made_when_written, files/output.h), so G must outlive the
// set that holds the content.
FileContent ranking_file(const GrafoCST& G, const Ranking& ranking);

}  // namespace tessela

#endif  // TESSELA_GRAPH_GENERAL_RANKING_H_
