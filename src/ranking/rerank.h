// Re-ranking the ranking another summarizer (Pelorama) wrote for a cluster.
#ifndef TESSELA_RANKING_RERANK_H_
#define TESSELA_RANKING_RERANK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "graph/node.h"

// Reads "Debug<clust>.txt" in the working folder; each entry becomes a node
// whose score is its Pelorama score plus the score of the same sentence in
// ranque. Sorted highest first; empty when the file cannot be read.
std::vector<NoSENCST> reranquearPelorama(int32_t clust,
                                         std::vector<NoSENCST> ranque);

// Position of the first node of r with text s and document ndoc, or -1.
int32_t buscarSenGrafo(const std::vector<NoSENCST>& r, const std::string& s,
                       int32_t ndoc);

#endif  // TESSELA_RANKING_RERANK_H_
