// Java object -> automation value.
#pragma once

#include <jni.h>

#include <optional>

#include "platform/automation.h"
#include "platform/holders.h"

namespace vardelon {

// The automation value of `value`. Wrappers become scalars, a String a
// BSTR with every character, one- and two-dimensional primitive arrays a
// matrix; null becomes VT_NULL. In an array of arrays, row 0 gives the width,
// a null row counts as empty and a shorter row is padded with zeros. A value
// it refuses (any other class, a row longer than row 0) is VT_EMPTY after
// one diagnostic line: see `refused`. Nothing at all when the value cannot be
// built: the layer could not allocate (after a diagnostic line) or the JVM
// failed (with its exception pending). In either case no call may be made
// with it, so that no variable is emptied by a value the library could not
// convert.
std::optional<unique_variant> javaToVariant(JNIEnv* env, jobject value);

// True when javaToVariant refused the value (no conversion yields VT_EMPTY
// otherwise: null is VT_NULL).
inline bool refused(const unique_variant& converted) {
  return converted.type() == VT_EMPTY;
}

// Unfilled matrices of `elementType`: one row of `array`'s length (0 x 0 when
// empty), or one row per element of an array of arrays, as long as its row 0.
// A null array or row counts as empty. VT_EMPTY after a diagnostic line when
// no such SAFEARRAY can be had.
VARIANT newRowMatrix(JNIEnv* env, jarray array, VARTYPE elementType);
VARIANT newMatrix(JNIEnv* env, jobjectArray array, VARTYPE elementType);

}  // namespace vardelon
