#include "link/diagnostic.h"

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "link/local_ref.h"
#include "link/text.h"
#include "value_text/formatted_text.h"

namespace vardelon {
namespace {

thread_local DiagnosticScope* innermost = nullptr;

// Writes the line at once, so that lines from different threads never mix.
void writeLine(const char* text, std::size_t length) {
  std::fwrite(text, 1, length, stderr);
  std::fflush(stderr);
}

// What the peer class's deliverDiagnostic takes for a field a line lacks.
constexpr jlong kNone = std::numeric_limits<jlong>::min();

template <typename Value>
jlong orNone(const std::optional<Value>& value) {
  return value ? static_cast<jlong>(*value) : kNone;
}

}  // namespace

// Hands a line to the peer class's listener. False when there is none, when
// the peer class predates listeners, when the JVM cannot take it now (a Java
// exception pending) or when the listener failed: the line then goes to
// standard error.
struct DiagnosticDelivery {
  static bool toListener(const DiagnosticScope& scope, const std::string& line) {
    JNIEnv* env = scope.env_;
    if (env == nullptr || env->ExceptionCheck()) return false;
    const local_ref peer(env, env->FindClass("com/mintova/vardelon/VardelonLink"));
    if (!peer) return cleared(env);
    jmethodID deliver = env->GetStaticMethodID(
        peer.get(), "deliverDiagnostic",
        "(Ljava/lang/String;Ljava/lang/String;JLjava/lang/String;JJJLjava/lang/String;"
        "Ljava/lang/String;Z)Z");
    if (deliver == nullptr) return cleared(env);
    // The line without its line break; the library's own lines are ASCII.
    const local_ref text(env, env->NewStringUTF(line.substr(0, line.size() - 1).c_str()));
    const local_ref method(env, scope.method_ ? env->NewStringUTF(scope.method_) : nullptr);
    const local_ref source(env, scope.source_ ? bstrToJavaString(env, scope.source_) : nullptr);
    const local_ref description(
        env, scope.description_ ? bstrToJavaString(env, scope.description_) : nullptr);
    if (env->ExceptionCheck()) return cleared(env);
    const jboolean taken = env->CallStaticBooleanMethod(
        peer.get(), deliver, text.get(), method.get(), orNone(scope.subject_.instance),
        scope.subject_.variable, orNone(scope.variableNumber_), orNone(scope.code_),
        orNone(scope.exceptionCode_), source.get(), description.get(),
        scope.callFailed_ ? JNI_TRUE : JNI_FALSE);
    if (env->ExceptionCheck()) return cleared(env);
    return taken == JNI_TRUE;
  }

  // A failure of the delivery itself is the library's own: it stays inside.
  static bool cleared(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    return false;
  }
};

DiagnosticScope::DiagnosticScope(JNIEnv* env, const char* method, const CallSubject& subject)
    : env_(env), method_(method), subject_(subject), outer_(innermost) {
  innermost = this;
}

DiagnosticScope::~DiagnosticScope() {
  innermost = outer_;
}

void DiagnosticScope::concernVariableNumber(std::optional<jint> number) {
  if (innermost != nullptr) innermost->variableNumber_ = number;
}

void DiagnosticScope::attachFailure(std::optional<HRESULT> code, const EXCEPINFO* exception) {
  if (innermost == nullptr) return;
  innermost->code_ = code;
  // A record without its own code leaves the field empty rather than 0.
  innermost->exceptionCode_ =
      exception && exception->scode != 0 ? std::optional<HRESULT>(exception->scode) : std::nullopt;
  innermost->source_ = exception ? exception->bstrSource : nullptr;
  innermost->description_ = exception ? exception->bstrDescription : nullptr;
}

void DiagnosticScope::markCallFailed() {
  if (innermost != nullptr) innermost->callFailed_ = true;
}

namespace {

// Where a line goes that no listener took.
enum class Unheard { ToStandardError, Dropped };

void deliver(Unheard unheard, const char* format, va_list arguments) {
  std::string line;
  appendFormattedList(line, format, arguments);
  DiagnosticScope* scope = innermost;
  const bool heard = scope != nullptr && DiagnosticDelivery::toListener(*scope, line);
  if (!heard && unheard == Unheard::ToStandardError) writeLine(line.data(), line.size());
  // The code and the exception record belong to this line alone.
  DiagnosticScope::attachFailure(std::nullopt);
}

}  // namespace

void reportDiagnostic(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  deliver(Unheard::ToStandardError, format, arguments);
  va_end(arguments);
}

void tellListener(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  deliver(Unheard::Dropped, format, arguments);
  va_end(arguments);
}

void reportFailure(const char* format, HRESULT code, const EXCEPINFO* exception) {
  DiagnosticScope::attachFailure(code, exception);
  reportDiagnostic(format, static_cast<unsigned>(code));
}

void tellListenerOfFailure(const char* format, HRESULT code, const EXCEPINFO* exception) {
  DiagnosticScope::attachFailure(code, exception);
  tellListener(format, static_cast<unsigned>(code));
}

}  // namespace vardelon
