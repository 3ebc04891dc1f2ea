// A summary's length, in words as the word budget counts them (runs
// between spaces, WordsinString per line), and the cut to a number of
// words that the length rules of a scoring make.
//
// Lines are views into text the caller keeps alive.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_EVALUATION_CUT_H_
#define TESSELA_EVALUATION_CUT_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tessela {

// The words of the lines, WordsinString of each added up; no line, 0.
int64_t words_of(std::span<const std::string_view> lines);

// The first max_words (at least 0) words of the lines: lines whole while
// they fit, then the first line that does not, cut before the space run
// that ends its last word that fits (dropped when none fits), then none.
// Lines that fit whole are returned as they are.
std::vector<std::string_view> cut_to_words(std::span<const std::string_view> lines,
                                           int64_t max_words);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_CUT_H_
