/*
 * Builds a VT_I4 vector from a Java int array. It gets the ints from the JVM and puts each one
 * into a fresh zero-based SAFEARRAY. It then releases the ints without writing back and wraps the
 * array in a VARIANT.
 */
#include "variables/number_vector.h"

#include "link/diagnostic.h"
#include "variables/vector.h"

namespace vardelon {

std::optional<unique_variant> newNumberVector(JNIEnv* env, jintArray numbers) {
  if (numbers == nullptr) {
    tellListener("Null Java array\n");
    return std::nullopt;
  }
  const jsize count = env->GetArrayLength(numbers);
  unique_safearray vector = newVector(VT_I4, count);
  if (!vector) return std::nullopt;
  jint* ints = env->GetIntArrayElements(numbers, nullptr);
  if (ints == nullptr) return std::nullopt;
  for (LONG i = 0; i < count; ++i) SafeArrayPutElement(vector.get(), &i, &ints[i]);
  // JNI_ABORT: the Java array is never written back, whatever a copy holds.
  env->ReleaseIntArrayElements(numbers, ints, JNI_ABORT);
  return holdVector(std::move(vector), VT_I4);
}

}  // namespace vardelon
