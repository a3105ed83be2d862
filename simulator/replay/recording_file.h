// A recording the library wrote (src/link/call_recording.h), read back for a
// replay: each call's member and arguments as text, and the answer it got.
//
//   vardelon-recording 1
//   1 thread 1 Version () -> ok "3.2"
//   2 thread 1 GetVariableValues (int:0, &int:{1, 2}) -> ok variant:{double:1.5} &int:{1, 2}
//   3 thread 2 Open ("x.vdl") -> failed 0x80020009 source "S" description "D"
//
// Blank lines and lines starting with '#' are skipped, so that a person can
// annotate a recording; the step numbers and threads are for people only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "language/line_reader.h"
#include "platform/automation.h"
#include "value/value.h"

namespace vardelon::simulator {

struct RecordedCall {
  std::size_t line = 0;  // in the file, for messages
  std::string call;      // "Member (arguments)", as the library writes it
  HRESULT outcome = S_OK;
  std::optional<Value> result;
  std::vector<Value> byReference;  // what each by-reference argument was left holding
  std::optional<std::string> source;
  std::optional<std::string> description;
};

// Reads the recording at `path`; throws ParseError naming the line of a fault.
std::vector<RecordedCall> readRecording(const std::string& path);

// One recording line; throws ParseError.
RecordedCall readRecordedCall(std::string_view line);

// A value as a recording writes it: the simulator's value syntax, and also
// empty, null, vectors int:{1, 2}, text:{"a"} and variant:{int:1, "a"}.
Value readRecordedValue(LineReader& line);

}  // namespace vardelon::simulator
