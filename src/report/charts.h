// The report's charts, each one <svg> element to stand inside the page,
// labelled in itself (title, axes, legend) and drawn with fixed sizes so
// that no label runs into another.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_REPORT_CHARTS_H_
#define TESSELA_REPORT_CHARTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "evaluation/evaluate.h"
#include "report/explain.h"

namespace tessela {

// The colour of the k-th system, the same in every chart and heading.
std::string system_colour(size_t k);

// A bump chart of one run's rankings: the initial ranking on the left, the
// final one on the right, one line per sentence from its initial to its
// final position (the summary's sentences bold, moves up and down in
// colours of their own), each removed entry ending in a grey stub short of
// the final ranking; the summary window shaded there. caption names the
// picture for screen readers (UTF-8).
std::string ranking_chart(const ExplainedRanking& ranking, std::string_view caption);

// Grouped bars of the mean F of every system for each measure, with error
// bars from the 95% interval; systems as given (UTF-8 names), means in the
// same order.
std::string score_chart(const std::vector<std::string>& systems,
                        const std::vector<MeanScores>& means);

}  // namespace tessela

#endif  // TESSELA_REPORT_CHARTS_H_
