// The report's own drawing of a graph: documents in numeric order and
// sentences in text order whatever order they come in, every relation an
// arc inside the drawing, the systems' marks on their sentences' rows, the
// words escaped and cut to the room there is.
#include "report/arcs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace tessela;

ArcSentence sentence(int32_t d, int32_t s, std::string text = "Uma frase.",
                     std::vector<SentenceMark> marks = {}) {
  return ArcSentence{d, s, std::move(text), std::move(marks)};
}

// The ids of the sentences in the order drawn, with the baseline of each
// one's row.
std::vector<std::pair<std::string, int>> rows_of(const std::string& svg) {
  std::vector<std::pair<std::string, int>> rows;
  const std::regex node("<text class=\"node\" id=\"p-(D\\d+_S\\d+)\" x=\"\\d+\" y=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), node); it != std::sregex_iterator();
       ++it) {
    rows.emplace_back((*it)[1], std::stoi((*it)[2]));
  }
  return rows;
}

std::vector<std::string> documents_of(const std::string& svg) {
  std::vector<std::string> documents;
  const std::regex band("<g class=\"document\" data-document=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), band); it != std::sregex_iterator();
       ++it) {
    documents.push_back((*it)[1]);
  }
  return documents;
}

TEST(Arcs, DocumentsInNumericOrderAndSentencesInTextOrder) {
  ArcGraph g;
  // As a graph holds them: in the order the annotation named them.
  for (auto [d, s] : {std::pair{3, 2}, {1, 10}, {10, 1}, {1, 2}, {3, 1}, {2, 7}, {1, 9}}) {
    g.sentences.push_back(sentence(d, s));
  }
  const std::string svg = arcs_drawing(g, 0, "p-", "graph");
  EXPECT_EQ(documents_of(svg), (std::vector<std::string>{"1", "2", "3", "10"}));
  const std::vector<std::pair<std::string, int>> rows = rows_of(svg);
  std::vector<std::string> names;
  for (const auto& [name, y] : rows) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"D1_S2", "D1_S9", "D1_S10", "D2_S7", "D3_S1", "D3_S2",
                                             "D10_S1"}));
  for (size_t k = 1; k < rows.size(); ++k) EXPECT_GT(rows[k].second, rows[k - 1].second);
}

// The arcs of a dense cluster: every relation drawn once, inside the
// drawing's width, its arrowhead where its type has one.
TEST(Arcs, EveryRelationIsAnArcInsideTheDrawing) {
  ArcGraph g;
  for (int d = 1; d <= 5; ++d) {
    for (int s = 1; s <= 18; ++s) g.sentences.push_back(sentence(d, s));
  }
  const std::vector<std::string> types = {"Overlap", "Elaboration", "Identity", "Odd-type"};
  for (size_t k = 0; k < 120; ++k) {
    const size_t a = (k * 37) % g.sentences.size(), b = (k * 53 + 11) % g.sentences.size();
    g.relations.push_back(
        ArcRelation{a, b, types[k % types.size()], types[k % types.size()] != "Identity"});
  }
  g.relations.push_back(ArcRelation{0, 0, "Overlap", true});  // a sentence with itself
  g.relations.push_back(ArcRelation{1, 2, "Overlap", true});  // twice the same pair
  g.relations.push_back(ArcRelation{2, 1, "Overlap", true});
  g.relations.push_back(ArcRelation{0, 999, "Overlap", true});  // names no sentence
  const std::string svg = arcs_drawing(g, 3, "p-", "graph");
  EXPECT_NE(svg.find("width=\"" + std::to_string(kArcsWidth) + "\""), std::string::npos);
  // A group per type, its arcs in one path and their arrowheads in another.
  const std::regex group(
      "<g class=\"rel (t\\d+|tx)\"><title>([^:<]+): (\\d+) relations?</title>"
      "<path d=\"([^\"]*)\"/>(<path class=\"head\" d=\"([^\"]*)\"/>)?</g>");
  const std::regex curve("M(\\d+) (-?\\d+)c(-?\\d+) 0 (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)");
  std::map<std::string, size_t> drawn;
  size_t groups = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), group); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    const std::string type = m[2];
    ++groups;
    if (type == "Odd-type") {
      EXPECT_EQ(m[1], "tx");
    }
    const std::string curves = m[4];
    size_t arcs = 0;
    for (auto c = std::sregex_iterator(curves.begin(), curves.end(), curve);
         c != std::sregex_iterator(); ++c) {
      ++arcs;
      // Out to the left, never past the drawing's edge, and back.
      const int x = std::stoi((*c)[1]), out = std::stoi((*c)[3]);
      EXPECT_LE(out, 0);
      EXPECT_GE(x + out, 0) << (*c)[0];
      EXPECT_EQ(std::stoi((*c)[6]), type == "Identity" ? 0 : -8) << (*c)[0];
    }
    EXPECT_EQ(arcs, std::stoul(m[3])) << type;
    drawn[type] = arcs;
    // An arrowhead per arc, but for the undirected types.
    const std::string heads = m[6];
    size_t tips = 0;
    for (size_t at = heads.find('M'); at != std::string::npos; at = heads.find('M', at + 1)) ++tips;
    EXPECT_EQ(tips, type == "Identity" ? 0u : arcs) << type;
  }
  EXPECT_EQ(groups, 4u);
  EXPECT_EQ(drawn["Identity"], 30u);
  // With the loop and the pair twice; the one of no sentence left out.
  EXPECT_EQ(drawn["Overlap"], 33u);
  EXPECT_EQ(drawn["Elaboration"] + drawn["Odd-type"], 60u);
}

TEST(Arcs, EachSystemsMarksLieOnTheRowsOfItsSentences) {
  ArcGraph g;
  using M = SentenceMark;
  g.sentences = {sentence(1, 1, "a", {M::kInSummary, M::kNone, M::kRemoved}),
                 sentence(1, 2, "b", {M::kNone, M::kInSummary}),
                 sentence(2, 1, "c", {M::kRemoved})};
  const std::string svg = arcs_drawing(g, 3, "p-", "graph");
  std::map<std::string, int> y;
  for (const auto& [name, top] : rows_of(svg)) y[name] = top;
  // A square (9 high) starts nine pixels above its row's baseline.
  auto at = [&](int column, const std::string& name) {
    return "M" + std::to_string(430 + 62 + 8 + 12 * column) + " " + std::to_string(y[name] - 9);
  };
  EXPECT_NE(svg.find("<path class=\"taken s0\" d=\"" + at(0, "D1_S1") + "h9v9h-9z\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<path class=\"removed s0\" d=\"" + at(0, "D2_S1") + "l9 9m0-9l-9 9\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<path class=\"taken s1\" d=\"" + at(1, "D1_S2") + "h9v9h-9z\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<path class=\"removed s2\" d=\"" + at(2, "D1_S1")), std::string::npos);
  EXPECT_EQ(svg.find("taken s2"), std::string::npos);
  // No more squares than systems said.
  const std::string one = arcs_drawing(g, 1, "p-", "graph");
  EXPECT_EQ(one.find(" s1\""), std::string::npos);
}

TEST(Arcs, WordsAreEscapedUtf8CutToTheirRoom) {
  ArcGraph g;
  std::string long_text;
  for (int k = 0; k < 60; ++k) long_text += "palavra ";
  g.sentences = {sentence(1, 1, "A\xE7\xE3o & <b>"), sentence(1, 2, long_text)};
  const std::string svg = arcs_drawing(g, 2, "c7-g-", "Cluster <7>");
  EXPECT_NE(svg.find(">A\xC3\xA7\xC3\xA3o &amp; &lt;b&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.find("aria-label=\"Cluster &lt;7&gt;\""), std::string::npos);
  EXPECT_NE(svg.find("<text class=\"node\" id=\"c7-g-D1_S1\""), std::string::npos);
  // The long one ends at a word, with an ellipsis, within the drawing.
  const size_t at = svg.find(">palavra");
  ASSERT_NE(at, std::string::npos);
  const std::string shown = svg.substr(at + 1, svg.find("</text>", at) - at - 1);
  EXPECT_EQ(shown.substr(shown.size() - 11), " palavra\xE2\x80\xA6");
  EXPECT_LT(shown.size(), long_text.size());
  const std::regex x("<text x=\"(\\d+)\" y=\"\\d+\">palavra");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, x));
  EXPECT_LT(std::stoi(m[1]) + 6.9 * static_cast<double>(shown.size() - 2), kArcsWidth);
}

TEST(Arcs, AGraphWithoutSentencesIsAnEmptyDrawing) {
  const std::string svg = arcs_drawing(ArcGraph{}, 2, "p-", "graph");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"arcs\"", 0), 0u);
  EXPECT_EQ(svg.find("class=\"node\""), std::string::npos);
  EXPECT_EQ(svg.find("class=\"rel"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
}

TEST(Arcs, EveryTypeClassHasItsColourForArcsHeadsAndKeys) {
  const std::string style = arcs_style();
  for (const char* type : {"Elaboration", "Translation", "anything else"}) {
    const std::string cls = relation_class(type);
    EXPECT_NE(style.find(".arcs ." + cls + " path { stroke: #"), std::string::npos) << cls;
    EXPECT_NE(style.find(".arcs ." + cls + " path.head { fill: #"), std::string::npos) << cls;
    EXPECT_NE(style.find(".key." + cls + " { background: #"), std::string::npos) << cls;
  }
  EXPECT_EQ(relation_class("Elaboration"), "t0");
  EXPECT_EQ(relation_class("elaboration"), "tx");
  EXPECT_NE(style.find(".swatch.s7 { background: #"), std::string::npos);
}

}  // namespace
