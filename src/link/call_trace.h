// A trace of every call to the server, for the user's own debugging: one
// line per call in a file named by the system property vardelon.link.trace
// or, for hosts without one, the environment variable VARDELON_LINK_TRACE.
// Off unless asked for; then a call costs one test of a pointer.
#pragma once

#include <jni.h>

#include <chrono>
#include <initializer_list>

#include "link/server_member.h"
#include "platform/automation.h"

namespace vardelon {

class CallTrace {
 public:
  // The process's trace, or null when none was asked for. Decided at the
  // first call of the process.
  static CallTrace* active(JNIEnv* env);

  // One line: when, the thread, the Java method, the member and its invoke
  // kind, the arguments in short form (text cut, arrays as type and shape),
  // the outcome, the result's type and shape, and how long the call took.
  void write(const MemberRow& member, std::initializer_list<VARIANTARG> arguments, HRESULT outcome,
             const VARIANT* result, std::chrono::nanoseconds took);

 private:
  explicit CallTrace(std::FILE* file) : file_(file) {}
  std::FILE* file_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vardelon
