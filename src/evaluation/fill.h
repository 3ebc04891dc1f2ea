// Filling a summary shorter than a length from its run's final ranking, so
// that systems compared at one length are all scored at it rather than a
// short one at a recall disadvantage.
//
// The final ranking is the file the pipeline writes beside each summary:
// one entry a line, "D<document>_S<sentence> <text>", an empty line after
// each, the removed sentences already left out.
//
// Lines are views into text the caller keeps alive.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_EVALUATION_FILL_H_
#define TESSELA_EVALUATION_FILL_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "files/text_file.h"

namespace tessela {

inline constexpr char kFinalRankingFile[] = "Ranque_Final.txt";

// The text of each entry of a final ranking, in ranking order. Fails,
// naming the line, for a non-empty line that is not an entry.
Status ranking_sentences(const TextLines& ranking, std::vector<std::string_view>& sentences);

// The summary's lines, then the ranked sentences that are none of its
// lines, whole, in ranking order, while the words are below length; then
// no more. A summary already at the length comes back as it is.
std::vector<std::string_view> filled_lines(std::span<const std::string_view> summary,
                                           std::span<const std::string_view> ranked,
                                           int64_t length);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_FILL_H_
