// Laying out a graph written in Graphviz's DOT language with Graphviz's
// "dot" engine, drawn as SVG.
//
// Graphviz keeps global state and is not thread-safe: in one process only
// one layout may run at a time, so layout_graphs() runs each layout in a
// worker process of its own (report/workers.h), where a crash of Graphviz
// also costs only that graph.
#ifndef TESSELA_REPORT_LAYOUT_H_
#define TESSELA_REPORT_LAYOUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace tessela {

// The drawing of the graph in dot (UTF-8) as one <svg> element, without
// the XML declaration, document type and comments that Graphviz writes
// around it, so that it can stand inside an HTML page. Fails with
// Graphviz's message when dot holds no graph or the layout fails.
Status layout_svg(std::string_view dot, std::string& svg);

struct Layout {
  Status status;
  std::string svg;
};

// layout_svg of each text, at most workers at a time, in the order of
// dots; the same for any number of workers. Call from a process that runs
// no other thread at the time.
std::vector<Layout> layout_graphs(const std::vector<std::string>& dots, int workers);

}  // namespace tessela

#endif  // TESSELA_REPORT_LAYOUT_H_
