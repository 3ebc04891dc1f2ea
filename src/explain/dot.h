// The CST graph of a cluster in Graphviz's DOT language, "Grafo.dot": one
// node per sentence of the graph (labelled D<d>_S<s>, its opening words as
// a tooltip), the sentences of a document grouped, one edge per stored
// relation (arrows for the directed types, none for the undirected ones), a
// colour per relation type with a legend, the summary's sentences drawn
// bold and the entries removed as redundant greyed. UTF-8, so that
// Graphviz shows the accents.
//
// Threads: functions of their arguments only (reading the graph may build
// its link index, graph.h); one graph from one thread at a time.
#ifndef TESSELA_EXPLAIN_DOT_H_
#define TESSELA_EXPLAIN_DOT_H_

#include <string>
#include <string_view>

#include "graph/graph.h"
#include "summary/summary.h"

namespace tessela {

inline constexpr char kGraphFile[] = "Grafo.dot";

// The colour of a relation type ("#rrggbb"), fixed for the counted types so
// that every picture reads alike; other types are grey.
std::string relation_colour(std::string_view type);

// The DOT text of G with its final ranking G.ranque; summary may be null
// (no sentence is then bold).
std::string graph_dot(const GrafoCST& G, const Summary* summary);

}  // namespace tessela

#endif  // TESSELA_EXPLAIN_DOT_H_
