// Bootstrap confidence intervals of means over clusters.
//
// Every series holds one value per cluster, the clusters in the same order
// in all of them. Each resample draws as many clusters as there are, with
// replacement, and the same draw serves every series, so the interval of a
// series of differences is the paired bootstrap's. The draws come from
// std::mt19937_64, whose sequence the C++ standard fixes, reduced to an
// index by rejection, so one seed gives the same intervals everywhere.
//
// Threads: functions of their arguments only (each call draws from a
// generator of its own); safe from any thread.
#ifndef TESSELA_EVALUATION_BOOTSTRAP_H_
#define TESSELA_EVALUATION_BOOTSTRAP_H_

#include <cstdint>
#include <random>
#include <vector>

namespace tessela {

inline constexpr uint64_t kBootstrapSeed = 20240917;

// A uniform number below n (at least 1) from rng, by rejection, so that
// one seed gives the same numbers with every standard library (whose
// std::uniform_int_distribution differ).
uint64_t uniform_below(std::mt19937_64& rng, uint64_t n);

inline constexpr double kConfidence = 0.95;

struct Estimate {
  double mean = 0;  // over the clusters
  // The interval of the resampled means at confidence: the (1 - confidence)
  // / 2 and the (1 + confidence) / 2 percentiles, the 2.5th and the 97.5th
  // at 95%.
  double low = 0;
  double high = 0;
  double confidence = kConfidence;
  // Of the resampled means: the shares above 0, at 0 (within
  // kZeroTolerance, so that the rounding of sums of zeros counts as 0) and
  // below; they add up to 1.
  double share_above_zero = 0;
  double share_equal_zero = 0;
  double share_below_zero = 0;
};

inline constexpr double kZeroTolerance = 1e-12;

// One estimate per series. Every series has the same number of values, at
// least one; resamples is at least 1. Percentiles interpolate linearly
// between the sorted resampled means. confidences gives each series' (in
// (0, 1)), or is empty for kConfidence. The draws depend on the seed, the
// resamples and the number of values alone, so a second call with fewer
// series resamples them alike.
std::vector<Estimate> bootstrap_means(const std::vector<std::vector<double>>& series,
                                      int32_t resamples, uint64_t seed = kBootstrapSeed,
                                      const std::vector<double>& confidences = {});

}  // namespace tessela

#endif  // TESSELA_EVALUATION_BOOTSTRAP_H_
