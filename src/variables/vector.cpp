/*
 * Creates zero-based one-dimensional SAFEARRAYs and hands their ownership to a VARIANT.
 * holdVector's caller passes the element type the vector was created with.
 */
#include "variables/vector.h"

#include "link/diagnostic.h"

namespace vardelon {

unique_safearray newVector(VARTYPE elementType, jsize count) {
  unique_safearray vector(SafeArrayCreateVector(elementType, 0, static_cast<ULONG>(count)));
  if (!vector) {
    reportDiagnostic("Cannot create an OLE array of %d elements\n", static_cast<int>(count));
  }
  return vector;
}

unique_variant holdVector(unique_safearray vector, VARTYPE elementType) {
  unique_variant held;
  V_VT(held.get()) = VT_ARRAY | elementType;
  V_ARRAY(held.get()) = vector.release();
  return held;
}

}  // namespace vardelon
