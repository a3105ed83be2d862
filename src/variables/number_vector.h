// The vector of numbers, shared by the readers and the writer of variables
// by number.
#pragma once

#include <jni.h>

#include <optional>

#include "platform/holders.h"

namespace vardelon {

// A VT_ARRAY|VT_I4 value holding a one-dimensional SAFEARRAY with lower
// bound 0 and one element per int of `numbers`, in order. `numbers` is only
// read. Nothing when `numbers` is null, the ints cannot be had (a Java
// exception is then pending) or the vector cannot be created (after a
// diagnostic line).
std::optional<unique_variant> newNumberVector(JNIEnv* env, jintArray numbers);

}  // namespace vardelon
