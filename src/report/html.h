// The report of an experiment as one self-contained HTML page: styles,
// script and pictures inline, nothing fetched when it is viewed. Every
// picture is SVG and every table plain HTML, so the page reads whole with
// JavaScript off; the small script only lets the tables be sorted.
//
// On top, the mean ROUGE scores of every system with their 95% intervals,
// as a chart and a table, and each later system against the first; then
// per cluster its problems (a cluster with an error is marked incomplete),
// its CST graph with a legend of its relation types, each system's summary
// with its relations as links between the sentences, each system's
// rankings before and after the preferences, and its ROUGE scores. The
// numbers of the ROUGE tables are those of tessela-eval --format csv.
//
// Ids in the page: "overview", "means", "comparisons"; per cluster N
// "c<N>", "c<N>-graph", "c<N>-rouge", the sentence s of system k's summary
// "c<N>-r<k>-<s>", and every id of the graph's drawing prefixed "c<N>-g-".
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_REPORT_HTML_H_
#define TESSELA_REPORT_HTML_H_

#include <string>
#include <string_view>

#include "report/experiment.h"

namespace tessela {

// The page, UTF-8, made by program ("tessela-report 1.1.0"). The drawings
// of the graphs are taken from ClusterView::svg; a cluster without one
// says why. The page holds nothing of when or how fast it was made: the
// same experiment gives the same bytes.
std::string report_page(const Experiment& experiment, std::string_view program);

// A drawing of Graphviz fit to stand among others in the page: every id
// prefixed (and every reference to one), and its size brought down toward
// the width of the page (further in a narrower window), but never below a
// size that keeps its labels readable: a larger drawing scrolls in its box.
std::string embedded_graph(std::string_view svg, std::string_view id_prefix);

}  // namespace tessela

#endif  // TESSELA_REPORT_HTML_H_
