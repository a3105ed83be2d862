// Answers calls from a recording instead of from the model, so that a program
// recorded once against the application runs the same way anywhere. Asked
// for in the environment or the registration (replay_settings.h), with
//
//   the recording      turns the replay on
//   the mode           strict (the default): the calls come in the recorded
//       order with the recorded arguments; key: each call gets the recorded
//       answers to its member and arguments in their order, and the last one
//       again once they are used up, so that a value read before and after a
//       change reads as it did
//   the report         where the differences go, and at the end the
//       recorded calls the program did not make
//
// A call that differs fails with DISP_E_EXCEPTION and an exception record
// from "Vardelon.Application" that names the step, the expected and the
// actual call. What is compared is the member and the arguments as the
// library writes them; the thread and the timing are not.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/critical_section.h"
#include "recording_file.h"

namespace vardelon::simulator {

class Replay {
 public:
  enum class Mode { Strict, ByKey };

  // The process's replay, or null when none was asked for; decided at the
  // first call. A recording that cannot be read is reported on stderr and in
  // the report, and every call then fails with that message.
  static Replay* active();

  Replay(std::vector<RecordedCall> calls, Mode mode, std::string reportPath);

  // Answers a call of `member` with `params` as the recording says.
  HRESULT answer(OleStringView member, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception);

  // Writes to the report the recorded calls that were not made, when the
  // program quits or lets go of the application. A call that comes after
  // all takes them back out: the program had let go only to connect again.
  void finish();

 private:
  HRESULT refuse(const std::string& description, EXCEPINFO* exception);
  HRESULT give(std::size_t index, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception);
  void report(const std::string& line);
  void appendToReport(const std::string& text);  // creates the report if need be
  void resume();

  automation::CriticalSection mutex_;
  std::vector<RecordedCall> calls_;
  Mode mode_;
  std::string reportPath_;
  std::string broken_;    // why the recording could not be read
  std::size_t next_ = 0;  // strict: the step expected next
  // Key: the recorded answers to one call in their order, and the next to give.
  struct Answers {
    std::vector<std::size_t> answers;
    std::size_t next = 0;
  };
  std::map<std::string, Answers> byKey_;
  std::vector<bool> made_;  // per recorded call
  bool finished_ = false;
  std::uintmax_t reportedBeforeFinish_ = 0;  // the report's size before finish() added to it

  friend Replay* makeBrokenReplay(std::string why, std::string reportPath);
};

}  // namespace vardelon::simulator
