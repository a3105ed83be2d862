#include "variables/value_vector.h"

#include "convert/java_to_variant.h"
#include "link/local_ref.h"
#include "variables/vector.h"

namespace vardelon {

std::optional<unique_variant> newValueVector(JNIEnv* env, jobjectArray values) {
  if (values == nullptr) return std::nullopt;
  const jsize count = env->GetArrayLength(values);
  unique_safearray vector = newVector(VT_VARIANT, count);
  if (!vector) return std::nullopt;
  for (LONG i = 0; i < count; ++i) {
    const local_ref element(env, env->GetObjectArrayElement(values, i));
    if (!element && env->ExceptionCheck()) return std::nullopt;
    std::optional<unique_variant> converted = javaToVariant(env, element.get());
    if (!converted) return std::nullopt;
    // The vector keeps a copy; `converted` is cleared at the end of the turn.
    SafeArrayPutElement(vector.get(), &i, converted->get());
  }
  return holdVector(std::move(vector), VT_VARIANT);
}

}  // namespace vardelon
