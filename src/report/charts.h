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

namespace tessela {

// The colour of the k-th system, the same in every chart and heading.
std::string system_colour(size_t k);

// Grouped bars of the mean F of every system for each of measures, with
// error bars from the 95% interval unless intervals is false (a mean of
// one cluster has none worth the name); systems as given (UTF-8 names),
// means in the same order.
std::string score_chart(const std::vector<std::string>& systems,
                        const std::vector<Measure>& measures, const std::vector<MeanScores>& means,
                        bool intervals = true);

// The paired differences: a row for each later system (systems[k + 1],
// coloured as it is elsewhere) and measure, the mean F difference to the
// first system as a dot on an axis centred on 0 and, unless intervals is
// false, its interval as a line.
std::string difference_chart(
    const std::vector<std::string>& systems, const std::vector<Measure>& measures,
    const std::vector<std::array<Estimate, kAllMeasures.size()>>& differences,
    bool intervals = true);

}  // namespace tessela

#endif  // TESSELA_REPORT_CHARTS_H_
