// variableNames and uvoVariableNames: the names of one instance's variables,
// or of the engine's, as a String[]. Any failure gives null and writes
// nothing to standard error (the listener hears of it); a list without names
// gives null too, as no failure.
#include <cstdint>
#include <limits>
#include <optional>

#include "com_mintova_vardelon_VardelonLink.h"
#include "convert/java_classes.h"
#include "link/diagnostic.h"
#include "link/local_ref.h"
#include "link/text.h"
#include "platform/holders.h"
#include "variables/reader_call.h"
#include "variables/result_vector.h"

namespace vardelon {
namespace {

// Element k of `names`, lower bound first, as a Java string in slot
// k - lower of `strings`. False when an element cannot be fetched or the JVM
// runs out of memory.
bool copyNames(JNIEnv* env, SAFEARRAY* names, LONG lower, jobjectArray strings, jsize count) {
  for (jsize slot = 0; slot < count; ++slot) {
    LONG index = lower + slot;
    BSTR fetched = nullptr;
    const HRESULT got = SafeArrayGetElement(names, &index, &fetched);
    if (FAILED(got)) {
      tellListenerOfFailure("Invoke error 0x%x\n", got);
      return false;
    }
    unique_bstr copy(fetched);
    const local_ref name(env, bstrToJavaString(env, copy.get()));
    if (!name) return false;
    env->SetObjectArrayElement(strings, slot, name.get());
  }
  return true;
}

jobjectArray readNames(JNIEnv* env, ServerMember member, std::optional<jint> instance) {
  ServerCall call(env, member, {.instance = instance});
  if (!call) return nullptr;
  unique_variant result;
  // What the result holds counts, whatever the call's outcome; a failed call
  // has told the listener, and leaves the result empty.
  const HRESULT invoked = invokeReader(call, instance, nullptr, result.get());
  SAFEARRAY* names = resultVector(*result, VT_BSTR);
  if (names == nullptr) {
    if (SUCCEEDED(invoked)) tellUnexpectedResult(*result);
    return nullptr;
  }
  LONG lower = 0;
  LONG upper = 0;
  if (FAILED(SafeArrayGetLBound(names, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(names, 1, &upper)) || upper < lower) {
    return nullptr;
  }
  const std::int64_t count = std::int64_t{upper} - lower + 1;
  if (count > std::numeric_limits<jsize>::max()) return nullptr;
  const JavaClasses* classes = JavaClasses::get(env);
  if (classes == nullptr) return nullptr;
  local_ref strings(env,
                    env->NewObjectArray(static_cast<jsize>(count), classes->string(), nullptr));
  if (!strings || !copyNames(env, names, lower, strings.get(), static_cast<jsize>(count))) {
    return nullptr;
  }
  return strings.release();
}

}  // namespace
}  // namespace vardelon

extern "C" {

JNIEXPORT jobjectArray JNICALL Java_com_mintova_vardelon_VardelonLink_variableNames(JNIEnv* env,
                                                                                    jobject,
                                                                                    jint instance) {
  return vardelon::readNames(env, vardelon::ServerMember::GetVariableNames, instance);
}

JNIEXPORT jobjectArray JNICALL Java_com_mintova_vardelon_VardelonLink_uvoVariableNames(JNIEnv* env,
                                                                                       jobject) {
  return vardelon::readNames(env, vardelon::ServerMember::GetUVOVariableNames, std::nullopt);
}

}  // extern "C"
