/*
 * Draws clusters once per round, applies the same indexes to every series, and turns each series'
 * resampled means into an interval and sign shares. bootstrap_means gets its indexes from
 * uniform_below and sorts the means before reading them, because percentile and the two binary
 * searches need ascending order.
 */
#include "evaluation/bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace tessela {

namespace {

// Takes the value at rank p * (size - 1) of a non-empty ascending list. With 1000 values and p =
// 0.025 the rank is 24.975, so the result lies 97.5% of the way from sorted[24] to sorted[25].
double percentile(const std::vector<double>& sorted, double p) {
  double h = p * static_cast<double>(sorted.size() - 1);
  size_t below = static_cast<size_t>(std::floor(h));
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (h - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

double mean_of(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

}  // namespace

uint64_t uniform_below(std::mt19937_64& rng, uint64_t n) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Numbers from limit up are redrawn, or low remainders would come up more often. For n = 10
  // these are the six highest values.
  const uint64_t limit = kMax - kMax % n;  // a multiple of n
  uint64_t x;
  do {
    x = rng();
  } while (x >= limit);
  return x % n;
}

std::vector<Estimate> bootstrap_means(const std::vector<std::vector<double>>& series,
                                      int32_t resamples, uint64_t seed,
                                      const std::vector<double>& confidences) {
  if (series.empty()) return {};
  const size_t n = series.front().size();
  std::vector<std::vector<double>> means(series.size());
  for (auto& m : means) m.reserve(static_cast<size_t>(resamples));
  std::mt19937_64 rng(seed);
  std::vector<size_t> drawn(n);
  for (int32_t b = 0; b < resamples; ++b) {
    for (size_t& k : drawn) k = static_cast<size_t>(uniform_below(rng, n));
    for (size_t s = 0; s < series.size(); ++s) {
      double sum = 0;
      for (size_t k : drawn) sum += series[s][k];
      means[s].push_back(sum / static_cast<double>(n));
    }
  }
  std::vector<Estimate> estimates;
  for (size_t s = 0; s < series.size(); ++s) {
    std::vector<double>& m = means[s];
    std::sort(m.begin(), m.end());
    Estimate e;
    e.mean = mean_of(series[s]);
    if (!confidences.empty()) e.confidence = confidences[s];
    e.low = percentile(m, (1 - e.confidence) / 2);
    e.high = percentile(m, (1 + e.confidence) / 2);
    const double count = static_cast<double>(m.size());
    // The two bounds enclose the means within the tolerance, so each mean falls into exactly one
    // share.
    const auto below = std::lower_bound(m.begin(), m.end(), -kZeroTolerance);
    const auto above = std::upper_bound(m.begin(), m.end(), kZeroTolerance);
    e.share_below_zero = static_cast<double>(below - m.begin()) / count;
    e.share_above_zero = static_cast<double>(m.end() - above) / count;
    e.share_equal_zero = static_cast<double>(above - below) / count;
    estimates.push_back(e);
  }
  return estimates;
}

}  // namespace tessela
