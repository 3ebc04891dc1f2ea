// The relation types the annotation counts: the one table of them, which
// the loader counts by (in this order, that of "xrel.txt"), the operator
// vocabulary names, the graph stores and scripts/gen-corpus writes.
//
// Threads: constants only; safe from any thread.
#ifndef TESSELA_GRAPH_RELATION_TYPES_H_
#define TESSELA_GRAPH_RELATION_TYPES_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace tessela {

struct RelationTypeRow {
  std::string_view name;  // as the corpus writes it
  bool undirected;        // stored without a direction (graph.h)
};

inline constexpr std::array<RelationTypeRow, 14> kRelationTypes = {{
    {"Elaboration", false},
    {"Attribution", false},
    {"Subsumption", false},
    {"Overlap", true},
    {"Identity", true},
    {"Equivalence", true},
    {"Contradiction", true},
    {"Historical-background", false},
    {"Follow-up", false},
    {"Citation", false},
    {"Indirect-speech", false},
    {"Summary", false},
    {"Modality", false},
    {"Translation", false},
}};

// The table's own spelling of the type named name, for tables of other
// words that list the types in an order of their own: a name the table
// does not hold does not compile.
consteval std::string_view relation_type(std::string_view name) {
  for (const RelationTypeRow& row : kRelationTypes) {
    if (row.name == name) return row.name;
  }
  throw "not a relation type of kRelationTypes";
}

}  // namespace tessela

#endif  // TESSELA_GRAPH_RELATION_TYPES_H_
