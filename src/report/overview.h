// The first screen of the report's page: the experiment as a whole. Each
// system with how it was made (from its run record when it has one) and
// its summaries' mean words; the signature of every score on the page; the
// means with their 95% intervals, as a chart and a table; each later
// system against the first; then a table per measure of every cluster's F
// for every system, the best of each row marked, each row linking to its
// cluster. The numbers are those of tessela-eval --format csv for the same
// settings, with its six decimals.
//
// Ids: "overview", "systems", "signature", "means", "comparisons",
// "per-cluster", and "per-cluster-<measure key>" for each measure's table.
// The parts of the page that a cluster's view shares with it (the
// systems' labels and colours) are here too.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_REPORT_OVERVIEW_H_
#define TESSELA_REPORT_OVERVIEW_H_

#include <string>

#include "report/experiment.h"

namespace tessela {

// The overview section and the per-cluster section, UTF-8 HTML.
std::string experiment_overview(const Experiment& experiment);

// A system's swatch of its colour and its name, as every part of the page
// shows it.
std::string system_label(const Experiment& experiment, size_t system);

// The element id of cluster n's view.
std::string cluster_id(int32_t n);

// The clusters the page shows, as a reader says them: "1 to 50", "3",
// "1, 3 and 7 to 9".
std::string clusters_text(const Experiment& experiment);

}  // namespace tessela

#endif  // TESSELA_REPORT_OVERVIEW_H_
