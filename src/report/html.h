// The report of an experiment as one self-contained HTML page: styles,
// script and pictures inline, nothing fetched when it is viewed. Every
// picture is SVG and every table plain HTML, so the page reads whole with
// JavaScript off; the small script only sorts the tables, opens the
// cluster a link points to, opens every cluster for printing and adds
// buttons to open or close them all.
//
// The page opens at the experiment (report/overview.h): the systems, the
// signature, the means and comparisons, every cluster's F. Then each
// cluster, closed until it is clicked (<details>): its problems (a cluster
// with an error is marked incomplete), its ROUGE scores, the human
// summaries beside each system's summary, its CST graph fitted to the
// width of its box (the report's own drawing, report/arcs.h, or Graphviz's)
// with a legend of its relation types, and its sentences' places in each
// system's rankings. Printed, every cluster is open and every graph whole.
//
// Ids in the page, besides those of the overview: per cluster N "c<N>"
// (its view, inside its <details>), "c<N>-graph", "c<N>-rouge", the
// sentence s of system k's summary "c<N>-r<k>-<s>", and every id of the
// graph's drawing prefixed "c<N>-g-" (its sentences "c<N>-g-D<d>_S<s>").
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_REPORT_HTML_H_
#define TESSELA_REPORT_HTML_H_

#include <string>
#include <string_view>

#include "report/experiment.h"

namespace tessela {

// The page, UTF-8, made by program ("tessela-report 1.2.0"). The drawings
// of the graphs are taken from ClusterView::svg; a cluster without one
// says why. The page holds nothing of when or how fast it was made: the
// same experiment gives the same bytes.
std::string report_page(const Experiment& experiment, std::string_view program);

// A drawing of Graphviz fit to stand among others in the page: every id
// prefixed (and every reference to one), its size in pixels; the page
// brings it down to the width of its box.
std::string embedded_graph(std::string_view svg, std::string_view id_prefix);

}  // namespace tessela

#endif  // TESSELA_REPORT_HTML_H_
