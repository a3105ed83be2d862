/*
 * Writes a readable line for each server call and for each connect or disconnect to a trace file,
 * chosen once per process by a switch. Each line starts with the wall-clock time, the system
 * thread number and, when a JVM can be asked, the Java thread name. Values follow in short form:
 * scalars and texts by value, and arrays by type and shape. finish() appends the time elapsed
 * since the caller's start and flushes. A second switch decides whether texts show their content,
 * cut after 40 units, or only their length.
 */
#include "link/call_trace.h"

#include <cstdio>
#include <string>

#include "link/file_switch.h"
#include "link/local_ref.h"
#include "platform/local_time.h"
#include "value_text/formatted_text.h"
#include "value_text/type_name.h"
#include "value_text/value_writer.h"

namespace vardelon {
namespace {

// Counted in UTF-16 units, not characters.
constexpr std::size_t kTextShown = 40;

const char* typeName(VARTYPE type) {
  // VT_TYPEMASK strips flags such as VT_ARRAY and VT_BYREF, and an unknown base type prints as
  // OTHER.
  const char* name = value_text::typeName(type & VT_TYPEMASK);
  return name != nullptr ? name : "OTHER";
}

void appendShape(std::string& line, SAFEARRAY* array) {
  if (array == nullptr) {
    line += "(null)";
    return;
  }
  line += '[';
  // SAFEARRAY dimensions are numbered from 1; bounds 0..1 by 0..1 print as [2 x 2].
  for (UINT dimension = 1; dimension <= SafeArrayGetDim(array); ++dimension) {
    LONG lower = 0;
    // If a bound query fails, the defaults 0 and -1 give a length of 0.
    LONG upper = -1;
    SafeArrayGetLBound(array, dimension, &lower);
    SafeArrayGetUBound(array, dimension, &upper);
    if (dimension > 1) line += " x ";
    // The arithmetic is widened so that upper - lower + 1 cannot overflow LONG.
    line += std::to_string(static_cast<long long>(upper) - lower + 1);
  }
  line += ']';
}

// The local time to the millisecond, with its offset from UTC:
// 2026-12-13T15:04:05.123+01:00.
void appendWallClock(std::string& line) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  const std::tm local = automation::localTime(seconds);
  // The offset is how far the local calendar runs ahead of the moment.
  const sys_days day = year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday;
  const long long localSeconds =
      duration_cast<std::chrono::seconds>(day.time_since_epoch()).count() + local.tm_hour * 3600LL +
      local.tm_min * 60LL + local.tm_sec;
  // Example: at UTC+1 the difference is 3600 s, or 60 minutes, which prints as +01:00; at -05:30
  // it is -330, which prints as -05:30.
  const int offset = static_cast<int>((localSeconds - static_cast<long long>(seconds)) / 60);
  const int magnitude = offset < 0 ? -offset : offset;
  appendFormatted(line, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milliseconds.count()), offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
}

}  // namespace

// decided() reads this without deciding, so it stays null until active() has run.
std::atomic<CallTrace*> CallTrace::decided_{nullptr};

CallTrace* CallTrace::active(JNIEnv* env) {
  // Decided by the first call. Later calls pay one load for the decision: a
  // function's static, not std::call_once, which calls into the thread library.
  static const bool decided = [env] {
    if (std::FILE* file = openSwitchFile(env, "vardelon.link.trace", "VARDELON_LINK_TRACE",
                                         automation::PrivateFileUse::Append, "trace")) {
      const std::string text =
          switchValue(env, "vardelon.link.trace.text", "VARDELON_LINK_TRACE_TEXT");
      // An empty value or "content" shows text content; any other value shows lengths only.
      decided_.store(new CallTrace(env, file, text.empty() || text == "content"));
    }
    return true;
  }();
  (void)decided;
  return decided_.load(std::memory_order_acquire);
}

CallTrace::CallTrace(JNIEnv* env, std::FILE* file, bool textShown)
    : file_(file), textShown_(textShown) {
  // With no JVM, or with an exception pending, the JNI handles stay null and lines carry no Java
  // name.
  if (env == nullptr || env->ExceptionCheck()) return;
  const local_ref thread(env, env->FindClass("java/lang/Thread"));
  if (thread) {
    currentThread_ = env->GetStaticMethodID(thread.get(), "currentThread", "()Ljava/lang/Thread;");
    getName_ = env->GetMethodID(thread.get(), "getName", "()Ljava/lang/String;");
  }
  // Any lookup failure clears the exception and leaves threadClass_ null, which turns thread names
  // off.
  if (env->ExceptionCheck() || currentThread_ == nullptr || getName_ == nullptr) {
    env->ExceptionClear();
    return;
  }
  // A global reference keeps the class valid beyond this native frame; currentThread_ and getName_
  // are used only while it is set.
  threadClass_ = static_cast<jclass>(env->NewGlobalRef(thread.get()));
}

std::string CallTrace::lineStart(JNIEnv* env) const {
  std::string line;
  appendWallClock(line);
  appendFormatted(line, " thread %lu", static_cast<unsigned long>(GetCurrentThreadId()));
  appendJavaThreadName(line, env);
  line += ' ';
  return line;
}

// Thread.currentThread().getName(), asked each time: threads are renamed.
// Nothing where there is no JVM or it cannot be asked now.
void CallTrace::appendJavaThreadName(std::string& line, JNIEnv* env) const {
  // JNI calls cannot be made with an exception pending, so the name is skipped then.
  if (threadClass_ == nullptr || env == nullptr || env->ExceptionCheck()) return;
  const local_ref thread(env, env->CallStaticObjectMethod(threadClass_, currentThread_));
  // getName is called only when currentThread returned a thread without raising an exception.
  const local_ref name(env,
                       thread && !env->ExceptionCheck()
                           ? static_cast<jstring>(env->CallObjectMethod(thread.get(), getName_))
                           : nullptr);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return;
  }
  if (!name) return;
  const jsize length = env->GetStringLength(name.get());
  const jchar* units = env->GetStringChars(name.get(), nullptr);
  // When the characters cannot be pinned, the exception is cleared and no name is appended.
  if (units == nullptr) return env->ExceptionClear();
  line += ' ';
  // jchar and OLECHAR are both 16-bit UTF-16 units.
  value_text::appendQuotedText(line, reinterpret_cast<const OLECHAR*>(units), length);
  env->ReleaseStringChars(name.get(), units);
}

void CallTrace::appendText(std::string& line, const OLECHAR* text, std::size_t length) const {
  if (!textShown_) {
    appendFormatted(line, "(%lu chars)", static_cast<unsigned long>(length));
    return;
  }
  // Example: a 50-unit text shows its first 40 units, then ...(50 chars); a text of exactly 40
  // units shows in full with no suffix.
  value_text::appendQuotedText(line, text, length < kTextShown ? length : kTextShown);
  if (length > kTextShown) {
    appendFormatted(line, "...(%lu chars)", static_cast<unsigned long>(length));
  }
}

// A value in short form: its type, and its value for a scalar or its shape
// for an array.
void CallTrace::appendValue(std::string& line, const VARIANT& value) const {
  const VARTYPE type = V_VT(&value);
  // A by-reference variant prints BYREF and then the value it points to; with a null pointer only
  // BYREF appears.
  if (type == (VT_BYREF | VT_VARIANT)) {
    line += "BYREF ";
    if (V_VARIANTREF(&value) != nullptr) appendValue(line, *V_VARIANTREF(&value));
    return;
  }
  line += type & VT_ARRAY ? "ARRAY " : "";
  line += typeName(type);
  if (type & VT_ARRAY) return appendShape(line, V_ARRAY(&value));
  // Matched on the full type, so VT_I8 or a by-reference scalar prints its type name alone.
  switch (type) {
    case VT_I1:
      return appendFormatted(line, " %d", static_cast<int>(V_I1(&value)));
    case VT_I2:
      return appendFormatted(line, " %d", static_cast<int>(V_I2(&value)));
    case VT_I4:
      return appendFormatted(line, " %ld", static_cast<long>(V_I4(&value)));
    case VT_R4:
      return appendFormatted(line, " %.10g", static_cast<double>(V_R4(&value)));
    case VT_R8:
      return appendFormatted(line, " %.10g", V_R8(&value));
    case VT_BOOL:
      // VARIANT_TRUE is -1, so true prints as -1.
      return appendFormatted(line, " %d", static_cast<int>(V_BOOL(&value)));
    case VT_BSTR:
      line += ' ';
      return appendText(line, V_BSTR(&value), SysStringLen(V_BSTR(&value)));
    default:
      return;
  }
}

void CallTrace::finish(std::string& line, Clock::time_point started) const {
  // Measured on the steady clock, so changes to the wall clock do not distort it.
  appendFormatted(line, " in %.10g us\n",
                  std::chrono::duration<double, std::micro>(Clock::now() - started).count());
  // Each line goes out in one fwrite and is flushed at once.
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

void CallTrace::write(JNIEnv* env, const MemberRow& member,
                      std::initializer_list<VARIANTARG> arguments, HRESULT outcome,
                      const VARIANT* result, const EXCEPINFO& exception,
                      Clock::time_point started) {
  std::string line = lineStart(env);
  line += member.javaMethod;
  line += ": ";
  appendMemberName(line, member.name);
  // Every invoke kind other than DISPATCH_PROPERTYGET is labelled METHOD.
  line += member.invokeKind == DISPATCH_PROPERTYGET ? " PROPERTYGET (" : " METHOD (";
  const char* separator = "";
  for (const VARIANTARG& argument : arguments) {
    line += separator;
    appendValue(line, argument);
    separator = ", ";
  }
  line += ") -> ";
  if (FAILED(outcome)) {
    appendFormatted(line, "failed 0x%08x", static_cast<unsigned>(outcome));
    if (exception.bstrSource != nullptr || exception.bstrDescription != nullptr) {
      line += " source ";
      appendText(line, exception.bstrSource, SysStringLen(exception.bstrSource));
      line += " description ";
      appendText(line, exception.bstrDescription, SysStringLen(exception.bstrDescription));
    }
  } else {
    line += "ok";
    // A success code other than S_OK is shown, for example ok 0x00000001 for S_FALSE.
    if (outcome != S_OK) appendFormatted(line, " 0x%08x", static_cast<unsigned>(outcome));
    if (result != nullptr) {
      line += ' ';
      appendValue(line, *result);
    }
  }
  finish(line, started);
}

void CallTrace::writeConnection(JNIEnv* env, const char* javaMethod, HRESULT outcome,
                                const char* unchanged, Clock::time_point started) {
  std::string line = lineStart(env);
  line += javaMethod;
  if (FAILED(outcome)) {
    appendFormatted(line, " -> failed 0x%08x", static_cast<unsigned>(outcome));
  } else {
    // Any success code other than S_OK is followed by the caller's `unchanged` words, such as
    // "already connected".
    line += outcome == S_OK ? " -> ok" : " -> ok, ";
    if (outcome != S_OK) line += unchanged;
  }
  finish(line, started);
}

}  // namespace vardelon
