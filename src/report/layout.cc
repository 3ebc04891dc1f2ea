#include "report/layout.h"

#include <gvc.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_map>

#include "report/workers.h"

namespace tessela {

namespace {

struct GraphDeleter {
  void operator()(Agraph_t* g) const { agclose(g); }
};
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Graphviz names each object it reads by an id. Its own discipline takes
// the address of its copy of the name, and it keeps the subgraphs in the
// order of their ids, so the drawing would follow the heap: in a worker
// process, that is the caller's heap as it was at the fork. Ids handed out
// in the order the names come make the drawing depend on the text alone.
// Names get even ids, anonymous objects odd ones, as Graphviz's own.
struct SequentialIds {
  std::unordered_map<std::string, IDTYPE> ids;
  std::deque<std::string> names;  // name k has id 2 (k + 1); a deque never moves them
  IDTYPE next_anonymous = 1;
};

// What Graphviz is given: its table of functions first, so that open()
// finds the state from the table it is handed.
struct IdDiscipline {
  Agiddisc_t functions;
  SequentialIds* state;
};

SequentialIds& ids_of(void* state) { return *static_cast<SequentialIds*>(state); }

void* open_ids(Agraph_t*, Agdisc_t* disc) {
  return reinterpret_cast<IdDiscipline*>(disc->id)->state;
}

long map_id(void* state, int, char* name, IDTYPE* id, int create) {
  SequentialIds& s = ids_of(state);
  if (name == nullptr) {
    *id = s.next_anonymous;
    s.next_anonymous += 2;
    return 1;
  }
  if (auto found = s.ids.find(name); found != s.ids.end()) {
    *id = found->second;
    return 1;
  }
  if (!create) return 0;
  s.names.emplace_back(name);
  *id = 2 * static_cast<IDTYPE>(s.names.size());
  s.ids.emplace(s.names.back(), *id);
  return 1;
}

long refuse_id(void*, int, IDTYPE) { return 0; }
void forget_id(void*, int, IDTYPE) {}
void close_ids(void*) {}
void register_id(void*, int, void*) {}

char* name_of_id(void* state, int, IDTYPE id) {
  SequentialIds& s = ids_of(state);
  if (id == 0 || id % 2 != 0 || id / 2 > s.names.size()) return nullptr;
  return s.names[id / 2 - 1].data();
}

// Graphviz's last message, kept (not printed) since agseterr(AGMAX).
std::string last_graphviz_message(const char* otherwise) {
  std::unique_ptr<char, FreeDeleter> message(aglasterr());
  std::string text = message ? message.get() : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? otherwise : text;
}

// The <svg> element alone, without the comments Graphviz writes before and
// inside it (a node's name in one could hold anything).
std::string svg_element(std::string_view document) {
  std::string out;
  out.reserve(document.size());
  for (size_t i = 0; i < document.size();) {
    if (document.compare(i, 4, "<!--") == 0) {
      size_t end = document.find("-->", i + 4);
      i = end == std::string_view::npos ? document.size() : end + 3;
      if (i < document.size() && document[i] == '\n') ++i;
      continue;
    }
    out += document[i++];
  }
  size_t start = out.find("<svg");
  if (start == std::string::npos) return "";
  out.erase(0, start);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

Graphviz::Graphviz() : context_(gvContext()) {}

Graphviz::~Graphviz() {
  if (context_) gvFreeContext(context_);
}

Status Graphviz::layout_svg(std::string_view dot, std::string& svg) {
  if (!context_) return Status::Error("Graphviz cannot start");
  // Messages are kept for aglasterr() instead of going to stderr; an empty
  // one first, so that a message of an earlier graph is never taken for
  // this one's.
  agseterr(AGMAX);
  agerr(AGWARN, "%s", "");
  if (dot.empty()) return Status::Error("Graphviz cannot read the graph: the text is empty");
  std::string text(dot);
  std::unique_ptr<FILE, FileCloser> in(fmemopen(text.data(), text.size(), "r"));
  if (!in) return Status::Error("cannot read the graph's text from memory");
  SequentialIds ids;
  IdDiscipline id_discipline{
      {open_ids, map_id, refuse_id, forget_id, name_of_id, close_ids, register_id}, &ids};
  Agdisc_t discipline{&AgMemDisc, &id_discipline.functions, &AgIoDisc};
  std::unique_ptr<Agraph_t, GraphDeleter> graph(agread(in.get(), &discipline));
  if (!graph) {
    return Status::Error("Graphviz cannot read the graph: " +
                         last_graphviz_message("the text holds no graph"));
  }
  if (gvLayout(context_, graph.get(), "dot") != 0) {
    return Status::Error("Graphviz cannot lay out the graph: " +
                         last_graphviz_message("no reason given"));
  }
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered = gvRenderData(context_, graph.get(), "svg", &data, &length);
  std::string document = data ? std::string(data, length) : std::string();
  gvFreeRenderData(data);
  gvFreeLayout(context_, graph.get());
  if (rendered != 0) {
    return Status::Error("Graphviz cannot draw the graph: " +
                         last_graphviz_message("no reason given"));
  }
  svg = svg_element(document);
  if (svg.empty()) return Status::Error("Graphviz drew no SVG element");
  return Status();
}

std::vector<Layout> layout_graphs(const std::vector<std::string>& dots, int workers,
                                  ProgressLine* progress, int seconds) {
  if (progress != nullptr) progress->start(static_cast<int64_t>(dots.size()), "graphs");
  TaskEnded ended = nullptr;
  if (progress != nullptr) ended = [progress](size_t) { progress->advance(); };
  std::vector<TaskResult> done = run_in_workers(
      dots.size(), workers,
      [&dots](size_t k, std::string& svg) {
        Graphviz graphviz;  // the worker's own
        return graphviz.layout_svg(dots[k], svg);
      },
      ended, seconds);
  if (progress != nullptr) progress->finish();
  std::vector<Layout> layouts(done.size());
  for (size_t k = 0; k < done.size(); ++k) {
    layouts[k].status = std::move(done[k].status);
    layouts[k].svg = std::move(done[k].output);
  }
  return layouts;
}

}  // namespace tessela
