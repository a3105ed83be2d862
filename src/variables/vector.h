// One-dimensional arguments: the vectors of numbers and of values.
#pragma once

#include <jni.h>

#include "platform/holders.h"

namespace vardelon {

// A new vector of `count` elements of `elementType` with lower bound 0, or
// null after a diagnostic line when none can be had.
unique_safearray newVector(VARTYPE elementType, jsize count);

// `vector` as the value of a VT_ARRAY|`elementType` VARIANT.
unique_variant holdVector(unique_safearray vector, VARTYPE elementType);

}  // namespace vardelon
