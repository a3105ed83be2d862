// variableValues and uvoVariableValues: several variables, by number, of one
// instance or of the engine. Slot i of the Object[] answers number i.
#include <optional>
#include <vector>

#include "com_mintova_vardelon_VardelonLink.h"
#include "convert/java_classes.h"
#include "convert/variant_to_java.h"
#include "link/arguments.h"
#include "link/diagnostic.h"
#include "link/local_ref.h"
#include "platform/holders.h"
#include "variables/number_vector.h"
#include "variables/reader_call.h"
#include "variables/result_vector.h"

namespace vardelon {
namespace {

// Element `index` of `values`. A result that is not the promised array, a
// failed call's empty result included, holds no array: the read fails as
// SafeArrayGetElement fails for a missing array.
HRESULT fetchValue(SAFEARRAY* values, LONG index, VARIANT* element) {
  if (values == nullptr) return E_INVALIDARG;
  return SafeArrayGetElement(values, &index, element);
}

// Slot i of `objects` gets element i of `values`, whatever the array's own
// bounds; an element that cannot be read is reported, with the number it
// answers, and leaves its slot null. False when the JVM runs out of memory.
bool convertValues(JNIEnv* env, SAFEARRAY* values, jobjectArray objects,
                   const std::vector<jint>& numbers) {
  const jsize count = static_cast<jsize>(numbers.size());
  for (jsize i = 0; i < count; ++i) {
    DiagnosticScope::concernVariableNumber(numbers[i]);
    unique_variant element;
    HRESULT fetched = fetchValue(values, i, element.get());
    if (FAILED(fetched)) {
      reportFailure("Invoke error 0x%x\n", fetched);
      continue;
    }
    const local_ref object(env, variantToJava(env, *element));
    if (env->ExceptionCheck()) return false;
    env->SetObjectArrayElement(objects, i, object.get());
  }
  DiagnosticScope::concernVariableNumber(std::nullopt);
  return true;
}

// The numbers as sent, for the diagnostics of each slot.
std::vector<jint> numbersOf(JNIEnv* env, jintArray numbers) {
  std::vector<jint> sent(env->GetArrayLength(numbers));
  env->GetIntArrayRegion(numbers, 0, static_cast<jsize>(sent.size()), sent.data());
  return sent;
}

jobjectArray readValuesByNumber(JNIEnv* env, ServerMember member, std::optional<jint> instance,
                                jintArray numbers) {
  ServerCall call(env, member, {.instance = instance});
  if (!call) return nullptr;
  std::optional<unique_variant> numberVector = newNumberVector(env, numbers);
  if (!numberVector) return nullptr;
  const VARIANT numbersArgument = byReference(**numberVector);
  unique_variant result;
  // A failed call leaves the result empty, and each slot reports that it
  // cannot be read, as following from the call's failure.
  const HRESULT invoked = invokeReader(call, instance, &numbersArgument, result.get());
  SAFEARRAY* values = resultVector(*result, VT_VARIANT);
  if (SUCCEEDED(invoked) && values == nullptr) tellUnexpectedResult(*result);
  const std::vector<jint> sent = numbersOf(env, numbers);
  const JavaClasses* classes = JavaClasses::get(env);
  if (classes == nullptr) return nullptr;
  local_ref objects(
      env, env->NewObjectArray(static_cast<jsize>(sent.size()), classes->object(), nullptr));
  if (!objects || !convertValues(env, values, objects.get(), sent)) {
    return nullptr;
  }
  return objects.release();
}

}  // namespace
}  // namespace vardelon

extern "C" {

JNIEXPORT jobjectArray JNICALL Java_com_mintova_vardelon_VardelonLink_variableValues(
    JNIEnv* env, jobject, jint instance, jintArray numbers) {
  return vardelon::readValuesByNumber(env, vardelon::ServerMember::GetVariableValues, instance,
                                      numbers);
}

JNIEXPORT jobjectArray JNICALL
Java_com_mintova_vardelon_VardelonLink_uvoVariableValues(JNIEnv* env, jobject, jintArray numbers) {
  return vardelon::readValuesByNumber(env, vardelon::ServerMember::GetUVOVariableValues,
                                      std::nullopt, numbers);
}

}  // extern "C"
