// The vector of values that setVariableValues sends.
#pragma once

#include <jni.h>

#include <optional>

#include "platform/holders.h"

namespace vardelon {

// A VT_ARRAY|VT_VARIANT value holding a one-dimensional SAFEARRAY with lower
// bound 0 whose element i is the conversion of Java element i. Nothing when
// `values` is null, when the converter refuses any element (after its line,
// one per refused element), or when the vector or any element cannot be
// built (after a diagnostic line, or with a Java exception pending).
std::optional<unique_variant> newValueVector(JNIEnv* env, jobjectArray values);

}  // namespace vardelon
