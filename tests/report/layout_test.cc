// Graphviz's layout through libgvc: the SVG of a small graph, its failures,
// and many graphs laid out in worker processes.
#include "report/layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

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

TEST(Layout, SmallGraphGivesAnSvgElementWithEveryNode) {
  std::string svg;
  ASSERT_TRUE(layout_svg("digraph { \"a\" -> \"b\"; \"b\" -> \"c\"; \"Ação\"; }", svg).ok());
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
  struct Case {
    const char* dot;
    const char* message;
  } cases[] = {
      {"digraph { a -> ; }", "syntax error in line 1"},
      {"graph { a -> b }", "syntax error in line 1"},
      {"", "the text is empty"},
      {"   \n", "holds no graph"},
  };
  for (const Case& c : cases) {
    std::string svg = "unchanged";
    Status s = layout_svg(c.dot, svg);
    ASSERT_FALSE(s.ok()) << c.dot;
    EXPECT_NE(s.message().find(c.message), std::string::npos) << c.dot << ": " << s.message();
    EXPECT_EQ(svg, "unchanged");
  }
}

// Graphviz keeps subgraphs in the order of their ids; the drawing must not
// depend on where in the heap their names landed, which in a worker is
// whatever the caller's heap held at the fork.
TEST(Layout, SubgraphsAreDrawnInTheirOrderInTheText) {
  std::vector<std::unique_ptr<std::string>> kept;
  std::mt19937 rng(3);
  for (int round = 0; round < 20; ++round) {
    // Holes of every size in the heap, for Graphviz's names to fall into.
    for (int k = 0; k < 200; ++k) kept.push_back(std::make_unique<std::string>(rng() % 300, 'x'));
    for (size_t k = kept.size() - 200; k < kept.size(); k += 2) kept[k].reset();
    std::string svg;
    ASSERT_TRUE(layout_svg(documents_graph(1), svg).ok());
    size_t zeta = svg.find("<title>cluster_zeta</title>");
    size_t alfa = svg.find("<title>cluster_alfa</title>");
    size_t mu = svg.find("<title>cluster_mu</title>");
    ASSERT_NE(mu, std::string::npos);
    EXPECT_LT(zeta, alfa) << "round " << round;
    EXPECT_LT(alfa, mu) << "round " << round;
  }
}

TEST(Layout, WorkersGiveEachGraphInOrderTheSameWhateverTheirNumber) {
  std::vector<std::string> dots;
  for (int k = 0; k < 12; ++k) dots.push_back(documents_graph(k));
  dots[5] = "digraph { broken";
  std::vector<std::string> alone;
  for (const std::string& dot : dots) {
    std::string svg;
    alone.push_back(layout_svg(dot, svg).ok() ? svg : "failed");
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
