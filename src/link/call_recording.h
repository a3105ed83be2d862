// A recording of every call to the server, for answering the same program
// the same way later without the application (the simulator replays it): a
// file named by the system property vardelon.link.record or the environment
// variable VARDELON_LINK_RECORD. Off unless asked for; then a call costs one
// test of a pointer. The format is described in value_text/value_writer.h
// (values) and docs/recording.md:
//
//   vardelon-recording 1
//   1 thread 1 Version () -> ok "3.2"
//   2 thread 1 GetVariableValues (int:0, &int:{1, 2}) -> ok variant:{double:1.5} &int:{1, 2}
//   3 thread 2 Open ("x.vdl") -> failed 0x80020009 source "..." description "..."
//
// Threads are numbered in the order of their first call, so that recording
// the same program twice gives the same file. A by-reference argument is
// marked '&' and written as it went to the server; after the outcome each
// one follows again as the server left it.
#pragma once

#include <jni.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "link/server_member.h"
#include "platform/automation.h"
#include "platform/critical_section.h"

namespace vardelon {

class CallRecording {
 public:
  // The process's recording, or null when none was asked for or its file
  // was refused (reported once). Decided at the first call of the process;
  // the first line is written then.
  static CallRecording* active(JNIEnv* env);

  // From now on records to `file`, which stays the caller's, or with null
  // records no more; for benchmarks and tests, while no call runs.
  static void recordTo(std::FILE* file);

  // The arguments as they go to the server, taken before the call because
  // the server may replace what a by-reference argument designates.
  static std::string describeArguments(std::initializer_list<VARIANTARG> arguments);

  // One line per call, written and flushed at once so that a recording
  // survives a crash of the program.
  void write(const MemberRow& member, const std::string& arguments,
             std::initializer_list<VARIANTARG> after, HRESULT outcome, const VARIANT* result,
             const EXCEPINFO& exception);

 private:
  explicit CallRecording(std::FILE* file);
  automation::CriticalSection mutex_;  // keeps the steps in the order of their lines
  unsigned long long step_ = 0;
  std::unordered_map<DWORD, unsigned> threadNumbers_;  // by the system's number
  std::FILE* file_;
};

}  // namespace vardelon
