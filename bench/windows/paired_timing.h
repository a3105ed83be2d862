// Times a call of the library against its baseline in the same run, one
// call per sample, the two sides alternating sample by sample (each pair in
// the other order from the one before), so that the load of a shared
// machine falls on both alike. What counts is the ratio of the medians.
#pragma once

#include <functional>
#include <string>

#include "fake_jni_env.h"

namespace vardelon::wine {

struct TimedPair {
  std::string name;
  // The library's call with its Java arguments, made in a fresh fake JNI
  // environment for each sample (the objects a call makes live as long as
  // their environment). The call answers false when it failed.
  std::function<std::function<bool()>(FakeJniEnv&)> library;
  // The bare Invoke that carries the same value across; false when it failed.
  std::function<bool()> bare;
};

struct PairTiming {
  double libraryMicroseconds = 0;  // median over every sample
  double bareMicroseconds = 0;
  double ratio = 0;  // of the two medians
  // Of the two fastest tenths (10th percentiles): the calls least disturbed
  // by the rest of the machine.
  double fastestTenthRatio = 0;
  // The middle half of the ratios of the pairs, taken one by one: how
  // steady the machine was.
  double lowerQuartileRatio = 0;
  double upperQuartileRatio = 0;
  int pairs = 0;
  bool failed = false;  // a call of either side failed
};

// As many pairs as take about `seconds`, from 15 to 400.
PairTiming timePair(const TimedPair& pair, double seconds);

}  // namespace vardelon::wine
