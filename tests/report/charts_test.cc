// The charts: a line per sentence from its initial to its final position,
// the removed ones ending in a stub; bars whose axis holds every interval.
#include "report/charts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessela;

// What follows each prefix up to the next '<' or '"'.
std::vector<std::string> after_each(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    const size_t start = at + prefix.size();
    found.push_back(text.substr(start, text.find_first_of("<\"", start) - start));
  }
  return found;
}

size_t count_of(const std::string& text, const std::string& what) {
  return after_each(text, what).size();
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
  std::vector<std::string> titles;
  for (size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1)) {
    titles.push_back(after_each(svg.substr(at), "<title>").front());
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"D2_S1: 2 \xE2\x86\x92 3, removed", "D3_S1: 4 \xE2\x86\x92 4",
                                      "D2_S2: 3 \xE2\x86\x92 2", "D1_S1: 0 \xE2\x86\x92 1",
                                      "D1_S2: 1 \xE2\x86\x92 0"}));
  // Each line ends on the final ranking's axis, but the removed one, which
  // stops short of it and ends in a thick grey stub.
  std::vector<double> ends;
  for (const std::string& d : after_each(svg, "<path d=\"")) {
    ends.push_back(std::stod(d.substr(d.rfind(' ') + 1)));
  }
  ASSERT_EQ(ends.size(), 5u);
  EXPECT_LT(ends[0], ends[1]);
  for (size_t k = 1; k < ends.size(); ++k) EXPECT_EQ(ends[k], ends[1]);
  EXPECT_EQ(count_of(svg, "stroke-width=\"5\""), 2u);  // the stub and the legend's
  EXPECT_NE(svg.find("text-decoration=\"line-through\">D2_S1</text>"), std::string::npos);
  EXPECT_NE(svg.find("font-weight=\"bold\">D1_S2</text>"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
}

TEST(Charts, ScoreChartsAxisHoldsEveryInterval) {
  std::vector<MeanScores> means(2);
  for (size_t k = 0; k < means.size(); ++k) {
    for (size_t m = 0; m < kDefaultMeasures.size(); ++m) {
      means[k][m].f = {0.2 + 0.1 * static_cast<double>(k + m), 0.1, 0.61, 0.5};
    }
  }
  const std::string svg = score_chart({"runs/a", "runs/\"b\""}, means);
  EXPECT_NE(svg.find(">0.70</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">0.80</text>"), std::string::npos);
  EXPECT_NE(svg.find(">runs/&quot;b&quot;</text>"), std::string::npos);
  // A bar per system and measure, each with its mean written above it.
  EXPECT_EQ(count_of(svg, "\" width=\"40.0\""), 6u);
  size_t labels = 0;
  for (const std::string& t : after_each(svg, ">0.")) labels += t.size() == 3;
  EXPECT_EQ(labels, 6u);
  for (const char* title :
       {">ROUGE-1</text>", ">ROUGE-2</text>", ">ROUGE-L</text>", ">mean F</text>"}) {
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  }
}

}  // namespace
