// A value of every type the library converts, as a Java caller would write it
// with setVariableValue, and how it reads back: what both the local server's
// checks and the recorded session send across.
#pragma once

#include <jni.h>

#include <span>

#include "fake_jni_env.h"

namespace vardelon::wine {

struct RoundTrip {
  const char* name;  // the variable it is written to
  jobject (*make)(FakeJniEnv& fake);
  const char* readBack;  // as described() writes it
};

std::span<const RoundTrip> roundTripValues();

}  // namespace vardelon::wine
