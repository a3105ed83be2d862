/*
 * timePair warms up with three pairs, sizes the run from the slowest of them, then alternates
 * library and bare samples, swapping their order on every odd pair. It reduces the three sample
 * lists to medians, tenth percentiles and ratio quartiles. Each sample is timed by now() in
 * microseconds; a failed call only sets the failed flag, and its time still counts.
 */
#include "paired_timing.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vardelon::wine {
namespace {

double now() {
  // The counter's frequency is fixed while the system runs, so it is read once, on the first call.
  static const double ticksPerMicrosecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
  }();
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  return static_cast<double>(ticks.QuadPart) / ticksPerMicrosecond;
}

// The value below which `fraction` of the samples lie.
double quantile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  // Linear interpolation between neighbours: five sorted samples at 0.1 give position 0.4, mixing
  // 60% of the first with 40% of the second.
  const double position = fraction * static_cast<double>(samples.size() - 1);
  const auto below = static_cast<std::size_t>(position);
  const std::size_t above = std::min(below + 1, samples.size() - 1);
  const double weight = position - static_cast<double>(below);
  return samples[below] * (1 - weight) + samples[above] * weight;
}

// One library call in an environment of its own, made and dropped outside
// the timing.
double librarySample(const TimedPair& pair, bool& failed) {
  // The environment is built before the start time and destroyed after the elapsed time is taken,
  // so neither cost is counted.
  auto fake = std::make_unique<FakeJniEnv>();
  const std::function<bool()> call = pair.library(*fake);
  const double start = now();
  const bool succeeded = call();
  const double elapsed = now() - start;
  failed = failed || !succeeded;
  return elapsed;
}

double bareSample(const TimedPair& pair, bool& failed) {
  const double start = now();
  const bool succeeded = pair.bare();
  const double elapsed = now() - start;
  failed = failed || !succeeded;
  return elapsed;
}

}  // namespace

PairTiming timePair(const TimedPair& pair, double seconds) {
  PairTiming timing;
  // Warm-up: proxies, caches and the server's first answers.
  double slowestPair = 0;
  for (int i = 0; i < 3; ++i) {
    slowestPair =
        std::max(slowestPair, librarySample(pair, timing.failed) + bareSample(pair, timing.failed));
  }
  // For example, 10 seconds with a slowest warm-up pair of 50,000 us gives 200 pairs; faster pairs
  // reach the cap of 400.
  timing.pairs = std::clamp(static_cast<int>(seconds * 1e6 / slowestPair), 15, 400);

  std::vector<double> library, bare, ratios;
  for (int i = 0; i < timing.pairs; ++i) {
    double libraryTime = 0, bareTime = 0;
    if (i % 2 == 0) {
      libraryTime = librarySample(pair, timing.failed);
      bareTime = bareSample(pair, timing.failed);
    } else {
      bareTime = bareSample(pair, timing.failed);
      libraryTime = librarySample(pair, timing.failed);
    }
    library.push_back(libraryTime);
    bare.push_back(bareTime);
    ratios.push_back(libraryTime / bareTime);
  }
  timing.libraryMicroseconds = quantile(library, 0.5);
  timing.bareMicroseconds = quantile(bare, 0.5);
  timing.ratio = timing.libraryMicroseconds / timing.bareMicroseconds;
  timing.fastestTenthRatio = quantile(library, 0.1) / quantile(bare, 0.1);
  timing.lowerQuartileRatio = quantile(ratios, 0.25);
  timing.upperQuartileRatio = quantile(ratios, 0.75);
  return timing;
}

}  // namespace vardelon::wine
