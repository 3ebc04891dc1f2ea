// The general ranking and its file. operador_geral and imprimirRanke are
// members of GrafoCST (graph/graph.h), defined in general.cc.
#ifndef TESSELA_RANKING_GENERAL_H_
#define TESSELA_RANKING_GENERAL_H_

#include <string>

#include "graph/graph.h"

namespace tessela {

// The content of a ranking file: for each unmarked entry of ranking, in
// order, "D<document>_S<sentence> <text>" and an empty line, CR LF ends.
std::string ranking_file(const GrafoCST& G, const Ranking& ranking);

}  // namespace tessela

#endif  // TESSELA_RANKING_GENERAL_H_
