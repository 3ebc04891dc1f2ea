// Word counts of node lists and the word budget of a summary. The word
// measure itself, WordsinString, is in base/words.h: every stage counts
// words with it. GrafoCST::nsencompressao (graph/graph.h), the budget as
// one number, is defined in length.cc.
//
// Threads: as the graph's (graph.h): one graph from one thread at a time.
#ifndef TESSELA_GRAPH_LENGTH_H_
#define TESSELA_GRAPH_LENGTH_H_

#include <cstdint>
#include <span>

#include "base/words.h"
#include "graph/graph.h"

namespace tessela {

// The words of the sentences of the nodes D of G.
int32_t Textsize(const GrafoCST& G, std::span<const NodeId> D);

// How GrafoCST::nsencompressao arrives at a budget:
// M is the word count of the longest document, the budget trunc(M x TC),
// the product taken in double precision from M in single precision.
struct Budget {
  int32_t longest_document_words;  // M
  int32_t longest_document;        // its document number; 0 when no document
  int32_t words;                   // the budget L
};
Budget word_budget(const GrafoCST& G, float TC);

}  // namespace tessela

#endif  // TESSELA_GRAPH_LENGTH_H_
