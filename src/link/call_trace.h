// A trace of every call to the server, for the user's own debugging beside
// the program's logs: one line per call in a file named by the system
// property vardelon.link.trace or, for hosts without one, the environment
// variable VARDELON_LINK_TRACE. Off unless asked for; then a call costs one
// test of a pointer.
//
//   2026-12-13T15:04:05.123+01:00 thread 797 "worker-A" setVariableValue:
//       SetVariableValueByName METHOD (I4 1, BSTR "vD2", ARRAY R8[2 x 2]) -> ok in 3.473 us
//   2026-12-13T15:04:05.130+01:00 thread 797 "worker-A" connect -> ok in 812.1 us
//
// Texts are escaped as in a recording (value_text/value_writer.h) and cut
// after 40 units; vardelon.link.trace.text (VARDELON_LINK_TRACE_TEXT) set to
// "length", or to anything but "content", shows their length alone, for
// programs that pass secrets.
#pragma once

#include <jni.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "link/server_member.h"
#include "platform/automation.h"

namespace vardelon {

class CallTrace {
 public:
  using Clock = std::chrono::steady_clock;

  // The process's trace, or null when none was asked for or its file was
  // refused (reported once). Decided at the first call of the process that
  // reaches the server, which asks the JVM for the switches.
  static CallTrace* active(JNIEnv* env);

  // The trace if it has been decided, without asking the JVM: for connect
  // and disconnect, which use the JVM only once connected or tracing.
  static CallTrace* decided() { return decided_.load(std::memory_order_acquire); }

  // One line for a call of `member`: the Java method, the member and its
  // invoke kind, the arguments and the result in short form (scalars and
  // texts by value, arrays by type and shape), or the failure with the
  // exception record's source and description, and how long it took.
  void write(JNIEnv* env, const MemberRow& member, std::initializer_list<VARIANTARG> arguments,
             HRESULT outcome, const VARIANT* result, const EXCEPINFO& exception,
             Clock::time_point started);

  // One line for connect or disconnect: "ok", `unchanged` ("already
  // connected") for S_FALSE, or the failure code.
  void writeConnection(JNIEnv* env, const char* javaMethod, HRESULT outcome, const char* unchanged,
                       Clock::time_point started);

 private:
  CallTrace(JNIEnv* env, std::FILE* file, bool textShown);
  // The start of a line: the wall-clock time, the thread's number and its
  // Java name.
  std::string lineStart(JNIEnv* env) const;
  void appendJavaThreadName(std::string& line, JNIEnv* env) const;
  void appendValue(std::string& line, const VARIANT& value) const;
  void appendText(std::string& line, const OLECHAR* text, std::size_t length) const;
  void finish(std::string& line, Clock::time_point started) const;

  std::FILE* file_;
  bool textShown_;
  // java.lang.Thread (a global reference) and the two methods that name the
  // calling thread; null where there is no JVM.
  jclass threadClass_ = nullptr;
  jmethodID currentThread_ = nullptr;
  jmethodID getName_ = nullptr;

  static std::atomic<CallTrace*> decided_;
};

}  // namespace vardelon
