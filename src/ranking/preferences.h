// Turning a loaded cluster graph into its final ranking.
#ifndef TESSELA_RANKING_PREFERENCES_H_
#define TESSELA_RANKING_PREFERENCES_H_

#include <string>
#include <vector>

#include "graph/graph.h"

// Builds the general ranking of G, writes "Ranque_Inicial.txt", runs the
// operators named in OPUSL (never "General") and then "Redundancy", once and
// last, and writes "Ranque_Final.txt". False when a ranking file could not
// be written or the operator file could not be read whole (both reported on
// stderr); the ranking is still complete.
bool ApplyCSmethods(GrafoCST& G, std::vector<std::string> OPUSL);

#endif  // TESSELA_RANKING_PREFERENCES_H_
