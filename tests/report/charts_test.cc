// The charts: a line per sentence from its initial to its final position,
// the removed ones ending in a stub; bars whose axis holds every interval.
#include "report/charts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace tessela;

std::vector<std::string> all(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  std::regex re(pattern);
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
    found.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
  }
  return found;
}

TEST(Charts, RankingChartDrawsEveryMoveAndStubsTheRemoved) {
  ExplainedRanking r;
  r.initial = {{"D1_S1", false, false},
               {"D1_S2", false, false},
               {"D2_S1", false, false},
               {"D2_S2", false, false},
               {"D3_S1", false, false}};
  // D1_S2 and D1_S1 taken; D2_S2 moved up; D2_S1 removed; D3_S1 stays.
  r.final_ranking = {{"D1_S2", false, true},
                     {"D1_S1", false, true},
                     {"D2_S2", false, false},
                     {"D2_S1", true, false},
                     {"D3_S1", false, false}};
  r.window_end = 4;
  const std::string svg = ranking_chart(r, "Rankings of <C1>");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"ranking-chart\"", 0), 0u);
  EXPECT_NE(svg.find("aria-label=\"Rankings of &lt;C1&gt;\""), std::string::npos);
  // One line per sentence, the faint ones first: removed, unchanged, up,
  // then the summary's.
  EXPECT_EQ(all(svg, "<title>([^<]*)</title></path>"),
            (std::vector<std::string>{"D2_S1: 2 \xE2\x86\x92 3, removed", "D3_S1: 4 \xE2\x86\x92 4",
                                      "D2_S2: 3 \xE2\x86\x92 2", "D1_S1: 0 \xE2\x86\x92 1",
                                      "D1_S2: 1 \xE2\x86\x92 0"}));
  // Each line ends on the final ranking's axis, but the removed one, which
  // stops short of it and ends in a thick grey stub.
  const std::vector<std::string> ends = all(svg, "<path d=\"M[^\"]* ([0-9.]+),[0-9.]+\"");
  ASSERT_EQ(ends.size(), 5u);
  const double axis = std::stod(ends[1]);
  EXPECT_LT(std::stod(ends[0]), axis);
  for (size_t k = 1; k < ends.size(); ++k) EXPECT_EQ(std::stod(ends[k]), axis);
  EXPECT_EQ(all(svg, "stroke-width=\"5\"").size(), 2u);  // the stub and the legend's
  EXPECT_NE(svg.find("text-decoration=\"line-through\">D2_S1</text>"), std::string::npos);
  EXPECT_NE(svg.find("font-weight=\"bold\">D1_S2</text>"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
}

TEST(Charts, ScoreChartsAxisHoldsEveryInterval) {
  std::vector<MeanScores> means(2);
  for (size_t k = 0; k < means.size(); ++k) {
    for (size_t m = 0; m < kMeasures.size(); ++m) {
      means[k][m].f = {0.2 + 0.1 * static_cast<double>(k + m), 0.1, 0.61, 0.5};
    }
  }
  const std::string svg = score_chart({"runs/a", "runs/\"b\""}, means);
  EXPECT_NE(svg.find(">0.70</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">0.80</text>"), std::string::npos);
  EXPECT_NE(svg.find(">runs/&quot;b&quot;</text>"), std::string::npos);
  // A bar per system and measure, each with its mean written above it.
  EXPECT_EQ(all(svg, "<rect x=\"[0-9.]+\" y=\"[0-9.]+\" width=\"40.0\"").size(), 6u);
  EXPECT_EQ(all(svg, ">0\\.[0-9]{3}</text>").size(), 6u);
  for (const char* title :
       {">ROUGE-1</text>", ">ROUGE-2</text>", ">ROUGE-L</text>", ">mean F</text>"}) {
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  }
}

}  // namespace
