#include "evaluation/bootstrap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tessela;

TEST(BootstrapMeans, ResamplesEveryClusterAlike) {
  // The means of resamples of {-1, 1} are -1, 0 and 1, a quarter, a half
  // and a quarter of the time.
  std::vector<Estimate> e = bootstrap_means({{-1.0, 1.0}}, 20000);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_DOUBLE_EQ(e[0].mean, 0.0);
  EXPECT_DOUBLE_EQ(e[0].low, -1.0);
  EXPECT_DOUBLE_EQ(e[0].high, 1.0);
  EXPECT_NEAR(e[0].share_above_zero, 0.25, 0.02);
}

TEST(BootstrapMeans, OneSeedGivesOneAnswer) {
  const std::vector<std::vector<double>> series = {{0.1, 0.4, 0.35, 0.8, 0.2, 0.55}};
  std::vector<Estimate> a = bootstrap_means(series, 500, 7);
  std::vector<Estimate> b = bootstrap_means(series, 500, 7);
  std::vector<Estimate> c = bootstrap_means(series, 500, 8);
  EXPECT_EQ(a[0].low, b[0].low);
  EXPECT_EQ(a[0].high, b[0].high);
  EXPECT_NE(a[0].low, c[0].low);
  EXPECT_LT(a[0].low, a[0].mean);
  EXPECT_GT(a[0].high, a[0].mean);
}

TEST(BootstrapMeans, OneDrawServesEverySeries) {
  // b is a shifted by 0.2 cluster by cluster: drawn alike, the resampled
  // means of b - a are all 0.2, however widely a's spread.
  const std::vector<double> a = {0.1, 0.9, 0.3, 0.7, 0.5};
  std::vector<double> b, difference;
  for (double v : a) {
    b.push_back(v + 0.25);
    difference.push_back(0.25);
  }
  std::vector<Estimate> e = bootstrap_means({a, b, difference}, 1000);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_NEAR(e[1].low - e[0].low, 0.25, 1e-12);
  EXPECT_NEAR(e[1].high - e[0].high, 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(e[2].low, 0.25);
  EXPECT_DOUBLE_EQ(e[2].high, 0.25);
  EXPECT_DOUBLE_EQ(e[2].share_above_zero, 1.0);
}

}  // namespace
