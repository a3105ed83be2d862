// The library's only output: one line per failure. Without a Java listener
// it goes to standard error, formatted and written in one write so that
// lines from different threads never mix; with one (set on the peer class)
// the listener receives the same line and what it concerned. The failures
// that standard error never hears of (a refused write, a failed connect, a
// text cut short) are told to the listener alone.
#pragma once

#include <jni.h>

#include <optional>

#include "platform/automation.h"

namespace vardelon {

// What a native method's diagnostics concern: the instance and the variable
// name it was called with, where it has them.
struct CallSubject {
  std::optional<jint> instance;
  jstring variable = nullptr;
};

// The native method running on this thread, known to every diagnostic it
// reports while this lives. Scopes nest; the innermost one counts.
class DiagnosticScope {
 public:
  DiagnosticScope(JNIEnv* env, const char* method, const CallSubject& subject = {});
  DiagnosticScope(const DiagnosticScope&) = delete;
  DiagnosticScope& operator=(const DiagnosticScope&) = delete;
  ~DiagnosticScope();

  // The variable number the next lines concern (the readers by number,
  // element by element); nullopt again once the element is done.
  static void concernVariableNumber(std::optional<jint> number);

  // The failure code, and the exception record a server filled, of the next
  // line only; nullopt for a line without them.
  static void attachFailure(std::optional<HRESULT> code, const EXCEPINFO* exception = nullptr);

  // The call itself has failed and said so: every later line of this scope
  // only follows from that failure (the converter's report of the empty
  // result, say), and is marked so for the listener.
  static void markCallFailed();

 private:
  friend struct DiagnosticDelivery;
  JNIEnv* env_;
  const char* method_;
  CallSubject subject_;
  std::optional<jint> variableNumber_;
  std::optional<HRESULT> code_;
  std::optional<HRESULT> exceptionCode_;  // the scode of the exception record
  BSTR source_ = nullptr;                 // borrowed from the exception record
  BSTR description_ = nullptr;            // until the next line is reported
  bool callFailed_ = false;
  DiagnosticScope* outer_;
};

// To the listener, or else to standard error.
void reportDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// To the listener alone: without one, standard error keeps its silence.
void tellListener(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines of the "Invoke error 0x%x" kind: attach `code` (and the exception
// record) to the line and format it with the code as its one value. The
// first goes to standard error without a listener, the second nowhere.
void reportFailure(const char* format, HRESULT code, const EXCEPINFO* exception = nullptr);
void tellListenerOfFailure(const char* format, HRESULT code, const EXCEPINFO* exception = nullptr);

}  // namespace vardelon
