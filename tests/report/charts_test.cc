// The chart of the means: bars whose axis holds every interval, a group per
// measure scored.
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

TEST(Charts, ScoreChartsAxisHoldsEveryInterval) {
  std::vector<MeanScores> means(2);
  for (size_t k = 0; k < means.size(); ++k) {
    for (size_t m = 0; m < kDefaultMeasures.size(); ++m) {
      means[k][m].f = {0.2 + 0.1 * static_cast<double>(k + m), 0.1, 0.61, 0.5};
    }
  }
  const std::string svg = score_chart({"runs/a", "runs/\"b\""},
                                      {kDefaultMeasures.begin(), kDefaultMeasures.end()}, means);
  EXPECT_NE(svg.find(">0.70</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">0.80</text>"), std::string::npos);
  EXPECT_NE(svg.find(">runs/&quot;b&quot;</text>"), std::string::npos);
  // A bar per system and measure, each with its mean written above it.
  EXPECT_EQ(count_of(svg, "\" width=\"40.0\""), 6u);
  size_t labels = 0;
  for (const std::string& t : after_each(svg, ">0.")) labels += t.size() == 3;
  EXPECT_EQ(labels, 6u);
  for (const char* title :
       {">ROUGE-1</text>", ">ROUGE-2</text>", ">ROUGE-Lsum</text>", ">mean F</text>"}) {
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  }
}

}  // namespace

TEST(Charts, ScoreChartHasAGroupForEachMeasureScoredAndNoOther) {
  std::vector<MeanScores> means(5);
  for (MeanScores& m : means) {
    m[static_cast<size_t>(Measure::kRouge1)].f = {0.3, 0.2, 0.45, 0.5};
    m[static_cast<size_t>(Measure::kRougeSU4)].f = {0.1, 0.05, 0.15, 0.5};
  }
  const std::string svg =
      score_chart({"a", "b", "c", "d", "e"}, {Measure::kRouge1, Measure::kRougeSU4}, means);
  EXPECT_NE(svg.find(">ROUGE-1</text>"), std::string::npos);
  EXPECT_NE(svg.find(">ROUGE-SU4</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">ROUGE-2</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">ROUGE-Lsum</text>"), std::string::npos);
  // Narrower bars for five systems, one per system and measure.
  EXPECT_EQ(count_of(svg, "\" width=\"24.0\""), 10u);
  EXPECT_NE(svg.find(">0.50</text>"), std::string::npos);  // the axis reaches past 0.45
}
