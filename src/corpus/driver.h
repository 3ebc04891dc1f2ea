// The pipeline for a range of clusters.
#ifndef TESSELA_CORPUS_DRIVER_H_
#define TESSELA_CORPUS_DRIVER_H_

#include <cstdint>
#include <string>
#include <vector>

// For each cluster NC1..NC2: prints its annotation path on stdout, loads it,
// applies the operators named in OPUSL (and "Redundancy"), then writes the
// summary (flag other than 1) or re-ranks the external ranking (flag 1).
// Writes "xrel.txt" at the end. True when every cluster loaded and every
// output file was written.
bool GraphLoader(int32_t NC1, int32_t NC2, float TC,
                 std::vector<std::string> OPUSL, int32_t flag,
                 int32_t nmaxdocs);

#endif  // TESSELA_CORPUS_DRIVER_H_
