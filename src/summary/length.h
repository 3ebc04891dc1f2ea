// Word counts, the system's one measure of length.
#ifndef TESSELA_SUMMARY_LENGTH_H_
#define TESSELA_SUMMARY_LENGTH_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "graph/node.h"

// The number of maximal runs of the space byte, plus one: "" and "a" count
// 1, " a" and "a " count 2. Only the space separates words.
int32_t WordsinString(std::string_view s);

// The words of all sentences of D.
int32_t Textsize(const std::vector<NoSENCST>& D);

#endif  // TESSELA_SUMMARY_LENGTH_H_
