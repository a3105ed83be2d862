#include "variables/value_vector.h"

#include "convert/java_to_variant.h"
#include "link/diagnostic.h"
#include "link/local_ref.h"
#include "variables/vector.h"

namespace vardelon {

std::optional<unique_variant> newValueVector(JNIEnv* env, jobjectArray values) {
  if (values == nullptr) {
    tellListener("Null Java array\n");
    return std::nullopt;
  }
  const jsize count = env->GetArrayLength(values);
  unique_safearray vector = newVector(VT_VARIANT, count);
  if (!vector) return std::nullopt;
  bool anyRefused = false;
  for (LONG i = 0; i < count; ++i) {
    const local_ref element(env, env->GetObjectArrayElement(values, i));
    if (!element && env->ExceptionCheck()) return std::nullopt;
    std::optional<unique_variant> converted = javaToVariant(env, element.get());
    if (!converted) return std::nullopt;
    // Each refused element is reported, in order, before the whole is refused.
    anyRefused = anyRefused || refused(*converted);
    // The vector keeps a copy; `converted` is cleared at the end of the turn.
    SafeArrayPutElement(vector.get(), &i, converted->get());
  }
  if (anyRefused) return std::nullopt;
  return holdVector(std::move(vector), VT_VARIANT);
}

}  // namespace vardelon
