// Re-ranking the ranking another summarizer (Pelorama) wrote for a cluster.
//
// Threads: functions of their arguments and the file system; distinct graphs
// on distinct threads at once. For outside callers: buscarSenGrafo, which no
// program calls (the re-ranking looks sentences up through an index of its
// own).
#ifndef TESSELA_RANKING_RERANK_H_
#define TESSELA_RANKING_RERANK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/text_file.h"
#include "graph/graph.h"
#include "text/encoding.h"

namespace tessela {

// A sentence of the external ranking with its combined score.
struct RerankedSentence {
  int32_t nro_documento;
  std::string sentenca;
  int32_t pontuacao;
};

// "Debug<clust>.txt": the external ranking of a cluster, in the working
// folder.
std::string pelorama_file(int32_t clust);

// Reads the external ranking file of clust; each entry becomes a sentence
// whose score is its Pelorama score plus the score of the same sentence
// (same document, same text) in ranque, when there is one. Sorted highest
// first, ties in file order. Fails, naming the file, when it cannot be read
// or is larger than max_bytes; warnings (an entry cut off by the end of
// the file, a number out of range, what its encoding does not fit) go to
// diagnostics. The file is read in encoding (decode_text).
Status reranquearPelorama(int32_t clust, const GrafoCST& G, const Ranking& ranque,
                          uint64_t max_bytes, Diagnostics& diagnostics,
                          std::vector<RerankedSentence>& result,
                          TextEncoding encoding = TextEncoding::kWindows1252);

// Position of the first entry of r with text s and document ndoc, or -1:
// the linear search that the re-ranking's index stands in for.
int32_t buscarSenGrafo(const GrafoCST& G, const Ranking& r, std::string_view s, int32_t ndoc);

}  // namespace tessela

#endif  // TESSELA_RANKING_RERANK_H_
