// The application commands: version, execute, open, reload, the four window
// commands and quit. Each is one call to its member; only version and open
// hand a value back, and only quit changes the connection.
#include "com_mintova_vardelon_VardelonLink.h"
#include "link/arguments.h"
#include "link/diagnostic.h"
#include "link/server_call.h"
#include "link/text.h"
#include "platform/holders.h"

namespace vardelon {
namespace {

// Sends `text` to a member that takes one text argument. False, with no
// call, when there is no text (a null string, one too long for a BSTR, or a
// Java exception pending).
bool sendText(JNIEnv* env, ServerCall& call, jstring text, VARIANT* result) {
  unique_bstr bstr(javaStringToBstr(env, text));
  if (!bstr) return false;
  return SUCCEEDED(call.invoke({textArgument(bstr.get())}, result));
}

// The window commands write nothing when they fail; the listener hears of it.
void sendWindowCommand(JNIEnv* env, ServerMember member) {
  ServerCall call(env, member);
  if (call) call.invoke({});
}

}  // namespace
}  // namespace vardelon

using namespace vardelon;

extern "C" {

JNIEXPORT jstring JNICALL Java_com_mintova_vardelon_VardelonLink_version(JNIEnv* env, jobject) {
  const auto unknown = [env] { return env->NewStringUTF("?"); };
  ServerCall call(env, ServerMember::Version);
  if (!call) return unknown();
  unique_variant result;
  if (FAILED(call.invoke({}, result.get()))) return unknown();
  HRESULT coerced = VariantChangeType(result.get(), result.get(), 0, VT_BSTR);
  if (FAILED(coerced)) {
    reportFailure("VariantChangeType error 0x%x\n", coerced);
    return unknown();
  }
  return bstrToJavaString(env, V_BSTR(result.get()));
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_execute(JNIEnv* env, jobject,
                                                                      jstring text) {
  ServerCall call(env, ServerMember::Execute);
  if (call) sendText(env, call, text, nullptr);
}

// -1 unless the server answered with something that coerces to an integer:
// no connection, no text, a failed call or an uncoercible answer alike.
JNIEXPORT jint JNICALL Java_com_mintova_vardelon_VardelonLink_open(JNIEnv* env, jobject,
                                                                   jstring text) {
  constexpr jint kNoAnswer = -1;
  ServerCall call(env, ServerMember::Open);
  if (!call) return kNoAnswer;
  unique_variant result;
  if (!sendText(env, call, text, result.get())) return kNoAnswer;
  const HRESULT coerced = VariantChangeType(result.get(), result.get(), 0, VT_I4);
  if (FAILED(coerced)) {
    tellListenerOfFailure("VariantChangeType error 0x%x\n", coerced);
    return kNoAnswer;
  }
  return V_I4(result.get());
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_reload(JNIEnv* env, jobject,
                                                                     jint number) {
  ServerCall call(env, ServerMember::Reload, {.instance = number});
  if (call) call.invoke({integerArgument(number)});
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_maximize(JNIEnv* env, jobject) {
  sendWindowCommand(env, ServerMember::MaximizeMainWindow);
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_minimize(JNIEnv* env, jobject) {
  sendWindowCommand(env, ServerMember::MinimizeMainWindow);
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_restoreSize(JNIEnv* env, jobject) {
  sendWindowCommand(env, ServerMember::RestoreMainWindow);
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_show(JNIEnv* env, jobject) {
  sendWindowCommand(env, ServerMember::Show);
}

// Whatever the server makes of Quit (a failure is told to the listener alone),
// the connection it was sent on ends
// here, with both references on the server object given back as disconnect
// does; a connection made since by another thread stays.
JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_quit(JNIEnv* env, jobject) {
  ServerCall call(env, ServerMember::Quit);
  if (!call) return;
  call.invoke({});
  endConnection(env, call.connection());
}

}  // extern "C"
