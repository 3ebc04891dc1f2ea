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

#include "base/progress.h"
#include "base/status.h"

struct GVC_s;  // Graphviz's context

namespace tessela {

// Graphviz, ready to lay graphs out: its context and the plugins it
// loaded. Make one per process and keep it for every layout there: the
// text layout of Graphviz 2.42 keeps a font name past the context that
// owned it, and a second context in the same process reads freed memory.
// Neither copied nor moved.
class Graphviz {
 public:
  Graphviz();
  ~Graphviz();
  Graphviz(const Graphviz&) = delete;
  Graphviz& operator=(const Graphviz&) = delete;

  // The drawing of the graph in dot (UTF-8) as one <svg> element, without
  // the XML declaration, document type and comments that Graphviz writes
  // around it, so that it can stand inside an HTML page. Fails with
  // Graphviz's message when dot holds no graph or the layout fails; svg is
  // then left alone.
  Status layout_svg(std::string_view dot, std::string& svg);

 private:
  GVC_s* context_;
};

struct Layout {
  Status status;
  std::string svg;
};

// Graphviz::layout_svg of each text, at most workers at a time, each in a
// worker process with a Graphviz of its own, in the order of dots; the
// same for any number of workers. A layout still running after seconds
// (when above 0) is stopped and fails. Call from a process that runs no
// other thread at the time and has never made a Graphviz itself.
// progress, when given, is shown the layouts done.
std::vector<Layout> layout_graphs(const std::vector<std::string>& dots, int workers,
                                  ProgressLine* progress = nullptr, int seconds = 0);

}  // namespace tessela

#endif  // TESSELA_REPORT_LAYOUT_H_
