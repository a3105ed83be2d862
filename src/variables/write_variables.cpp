// setVariableValue, setVariableValues and setVariableChangeNotification: data
// from Java to one instance's variables. No result is asked for. An argument
// that cannot be built means no call at all.
#include "com_mintova_vardelon_VardelonLink.h"
#include "convert/java_to_variant.h"
#include "link/arguments.h"
#include "link/server_call.h"
#include "link/text.h"
#include "platform/holders.h"
#include "variables/number_vector.h"
#include "variables/value_vector.h"

using namespace vardelon;

extern "C" {

// A refused call goes unreported on standard error (the listener hears of
// it); the value travels by value. A value the converter refuses is not
// sent: the variable keeps what it holds.
JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_setVariableValue(JNIEnv* env, jobject,
                                                                               jint instance,
                                                                               jstring name,
                                                                               jobject value) {
  ServerCall call(env, ServerMember::SetVariableValueByName,
                  {.instance = instance, .variable = name});
  if (!call) return;
  unique_bstr text(javaStringToBstr(env, name));
  if (!text) return;
  std::optional<unique_variant> converted = javaToVariant(env, value);
  if (!converted || refused(*converted)) return;
  call.invoke({integerArgument(instance), textArgument(text.get()), **converted});
}

// The two vectors keep the lengths of their own Java arrays; the numbers are
// complete, and the Java ints given back, before the first value converts.
// All or nothing: one value the converter refuses means no call at all.
JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_setVariableValues(
    JNIEnv* env, jobject, jint instance, jintArray numbers, jobjectArray values) {
  ServerCall call(env, ServerMember::SetVariableValues, {.instance = instance});
  if (!call) return;
  std::optional<unique_variant> numberVector = newNumberVector(env, numbers);
  if (!numberVector) return;
  std::optional<unique_variant> valueVector = newValueVector(env, values);
  if (!valueVector) return;
  call.invoke({integerArgument(instance), byReference(**numberVector), byReference(**valueVector)});
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_setVariableChangeNotification(
    JNIEnv* env, jobject, jint instance, jstring name) {
  ServerCall call(env, ServerMember::SetVarChangeNotification,
                  {.instance = instance, .variable = name});
  if (!call) return;
  unique_bstr text(javaStringToBstr(env, name));
  if (!text) return;
  call.invoke({integerArgument(instance), textArgument(text.get())});
}

}  // extern "C"
