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
// from "Vardelon.Application" that names the recorded call by its line in
// the file, the expected and the actual call. What is compared is the member
// and the arguments as the library writes them; the thread and the timing
// are not. A strict replay that meets a call the recording has a few steps
// later takes the steps between as not made and goes on from there, so that
// one call missing or one too many is one difference, not all that follow.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/critical_section.h"
#include "replay/recording_file.h"

namespace vardelon::simulator {

class Replay {
 public:
  enum class Mode { Strict, ByKey };

  // How many recorded steps ahead a strict replay looks for the call it got.
  static constexpr std::size_t kLookAhead = 8;

  // The process's replay, or null when none was asked for; decided at the
  // first call. A recording that cannot be read, or a report that cannot be
  // written, is reported on stderr (and in the report where there is one),
  // and every call then fails with that message.
  static Replay* active();

  // `report` is where the differences go, the replay's from now on; null
  // for none.
  Replay(std::vector<RecordedCall> calls, Mode mode, std::FILE* report);

  // A replay that fails every call with `why`.
  static Replay* broken(std::string why, std::FILE* report);

  // Answers a call of `member` with `params` as the recording says.
  HRESULT answer(OleStringView member, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception);

  // Writes to the report the recorded calls that were not made, when the
  // program quits or lets go of the application. A call that comes after
  // all takes them back out: the program had let go only to connect again.
  void finish();

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  HRESULT answerInOrder(const std::string& actual, DISPPARAMS& params, VARIANT* result,
                        EXCEPINFO* exception);
  HRESULT answerByKey(const std::string& actual, DISPPARAMS& params, VARIANT* result,
                      EXCEPINFO* exception);
  HRESULT refuse(const std::string& description, EXCEPINFO* exception);
  HRESULT give(std::size_t index, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception);
  void reportNotMade(std::size_t index);
  void report(const std::string& line);
  void resume();

  enum class Step { Pending, Made, NotMade };

  automation::CriticalSection mutex_;
  std::vector<RecordedCall> calls_;
  Mode mode_;
  std::unique_ptr<std::FILE, FileCloser> report_;
  std::string broken_;    // why the replay cannot answer
  std::size_t next_ = 0;  // strict: the step expected next
  // Key: the recorded answers to one call in their order, and the next to give.
  struct Answers {
    std::vector<std::size_t> answers;
    std::size_t next = 0;
  };
  std::map<std::string, Answers> byKey_;
  std::vector<Step> steps_;  // per recorded call
  bool finished_ = false;
  long reportedBeforeFinish_ = 0;  // the report's size before finish() added to it
};

}  // namespace vardelon::simulator
