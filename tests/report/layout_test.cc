// Graphviz's layout through libgvc: the SVG of a small graph, its failures,
// and many graphs laid out in worker processes.
#include "report/layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "report/workers.h"

namespace {

using namespace tessela;

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Three named documents whose order in the drawing must follow the text.
std::string documents_graph(int variant) {
  std::string dot = "digraph \"G" + std::to_string(variant) + "\" {\n";
  for (const char* d : {"zeta", "alfa", "mu"}) {
    dot += std::string("  subgraph \"cluster_") + d + "\" { label=\"" + d + "\"; \"" + d +
           "_1\"; \"" + d + "_2\"; \"" + d + "_1\" -> \"" + d + "_2\" [style=invis]; }\n";
  }
  dot += "  \"zeta_1\" -> \"alfa_2\"; \"mu_1\" -> \"zeta_2\" [dir=none];\n";
  for (int k = 0; k < variant; ++k) dot += "  \"mu_2\" -> \"alfa_1\";\n";
  return dot + "}\n";
}

// Runs body in a worker process. Graphviz keeps memory it never frees
// (its plugins, the fonts): in a worker it goes with the process instead of
// being counted against the tests by the sanitizers' leak check.
std::string in_worker(const std::function<std::string()>& body) {
  std::vector<TaskResult> r = run_in_workers(1, 1, [&body](size_t, std::string& out) {
    out = body();
    return Status();
  });
  return r[0].status.ok() ? r[0].output : "the worker failed: " + r[0].status.message();
}

std::string drawn(const std::string& dot) {
  return in_worker([&dot] {
    Graphviz graphviz;
    std::string svg;
    Status s = graphviz.layout_svg(dot, svg);
    return s.ok() ? svg : "failed: " + s.message();
  });
}

TEST(Layout, SmallGraphGivesAnSvgElementWithEveryNode) {
  const std::string svg = drawn("digraph { \"a\" -> \"b\"; \"b\" -> \"c\"; \"Ação\"; }");
  EXPECT_EQ(svg.rfind("<svg", 0), 0u) << svg.substr(0, 80);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
  EXPECT_EQ(svg.find("<?xml"), std::string::npos);
  EXPECT_EQ(svg.find("<!DOCTYPE"), std::string::npos);
  EXPECT_EQ(svg.find("<!--"), std::string::npos);
  EXPECT_EQ(count_of(svg, "class=\"node\""), 4u);
  EXPECT_EQ(count_of(svg, "class=\"edge\""), 2u);
  for (const char* title :
       {"<title>a</title>", "<title>b</title>", "<title>c</title>", "<title>Ação</title>"}) {
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  }
}

TEST(Layout, TextThatIsNoGraphFailsWithGraphvizsReason) {
  // One after the other in one process: a message of an earlier graph is
  // never taken for a later one's.
  const char* const texts[] = {"digraph { a -> ; }", "graph { a -> b }", "", "   \n"};
  const std::string messages = in_worker([&texts] {
    Graphviz graphviz;
    std::string out;
    for (const char* dot : texts) {
      std::string svg = "unchanged";
      Status s = graphviz.layout_svg(dot, svg);
      out += (s.ok() ? std::string("ok") : s.message()) + " / " + svg + "\n";
    }
    return out;
  });
  EXPECT_EQ(messages,
            "Graphviz cannot read the graph: syntax error in line 1 near ';' / unchanged\n"
            "Graphviz cannot read the graph: syntax error in line 1 near '->' / unchanged\n"
            "Graphviz cannot read the graph: the text is empty / unchanged\n"
            "Graphviz cannot read the graph: the text holds no graph / unchanged\n");
}

// Graphviz keeps subgraphs in the order of their ids; the drawing must not
// depend on where in the heap their names landed, which in a worker is
// whatever the caller's heap held at the fork.
TEST(Layout, SubgraphsAreDrawnInTheirOrderInTheText) {
  const std::string verdicts = in_worker([] {
    Graphviz graphviz;
    std::vector<std::unique_ptr<std::string>> kept;
    std::mt19937 rng(3);
    std::string out;
    for (int round = 0; round < 20; ++round) {
      // Holes of every size in the heap, for Graphviz's names to fall into.
      for (int k = 0; k < 200; ++k) kept.push_back(std::make_unique<std::string>(rng() % 300, 'x'));
      for (size_t k = kept.size() - 200; k < kept.size(); k += 2) kept[k].reset();
      std::string svg;
      if (!graphviz.layout_svg(documents_graph(1), svg).ok()) return std::string("failed");
      const size_t zeta = svg.find("<title>cluster_zeta</title>");
      const size_t alfa = svg.find("<title>cluster_alfa</title>");
      const size_t mu = svg.find("<title>cluster_mu</title>");
      out += mu != std::string::npos && zeta < alfa && alfa < mu ? "+" : "-";
    }
    return out;
  });
  EXPECT_EQ(verdicts, std::string(20, '+'));
}

TEST(Layout, WorkersGiveEachGraphInOrderTheSameWhateverTheirNumber) {
  std::vector<std::string> dots;
  for (int k = 0; k < 12; ++k) dots.push_back(documents_graph(k));
  dots[5] = "digraph { broken";
  std::vector<std::string> alone;
  for (const std::string& dot : dots) {
    const std::string svg = drawn(dot);
    alone.push_back(svg.rfind("failed", 0) == 0 ? "failed" : svg);
  }
  for (int workers : {1, 4, 16}) {
    std::vector<Layout> layouts = layout_graphs(dots, workers);
    ASSERT_EQ(layouts.size(), dots.size());
    for (size_t k = 0; k < dots.size(); ++k) {
      EXPECT_EQ(layouts[k].status.ok() ? layouts[k].svg : "failed", alone[k])
          << "graph " << k << " with " << workers << " workers";
    }
    EXPECT_NE(layouts[5].status.message().find("syntax error"), std::string::npos);
  }
}

}  // namespace
