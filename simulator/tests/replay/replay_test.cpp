// A strict replay against programs that differ from their recording by one
// call: each difference is reported once, naming the recorded call by its
// line, and the replay goes on in step with the program.
#include "replay/replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vardelon::simulator {
namespace {

// A recording of Get calls, one per number, on lines 2, 3, ... after the
// first line; each answers ten times its number.
std::vector<RecordedCall> recordedGets(const std::vector<int>& numbers) {
  std::vector<RecordedCall> calls;
  for (const int number : numbers) {
    calls.push_back(readRecordedCall("1 thread 1 Get (int:" + std::to_string(number) +
                                     ") -> ok int:" + std::to_string(number * 10)));
    calls.back().line = calls.size() + 1;
  }
  return calls;
}

// What the program got from the replay, and what the replay reported.
struct Replayed {
  std::vector<int> answers;  // 0 for a refused call
  std::string report;
};

// Replays `recorded` to a program that calls Get with each of `made`, then
// lets go of the application.
Replayed replay(const std::vector<int>& recorded, const std::vector<int>& made) {
  std::FILE* report = std::tmpfile();
  Replay replay(recordedGets(recorded), Replay::Mode::Strict, report);
  Replayed run;
  for (const int number : made) {
    VARIANTARG argument{};
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = number;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result{};
    EXCEPINFO exception{};
    const HRESULT outcome = replay.answer(OLESTR("Get"), params, &result, &exception);
    run.answers.push_back(SUCCEEDED(outcome) ? V_I4(&result) : 0);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
  }
  replay.finish();
  std::fflush(report);
  std::rewind(report);
  for (int c; (c = std::fgetc(report)) != EOF;) run.report += static_cast<char>(c);
  return run;  // the replay closes the report
}

TEST(StrictReplay, OneDifferenceIsOneReportAndTheRestGoesOn) {
  struct Case {
    int line;
    std::vector<int> recorded;
    std::vector<int> made;
    std::vector<int> answers;
    std::string report;
  };
  const Case cases[] = {
      {__LINE__, {1, 2, 3}, {1, 2, 3}, {10, 20, 30}, ""},
      // One missing: line 3 is passed over, the program's call gets line 4's answer.
      {__LINE__,
       {1, 2, 3, 4},
       {1, 3, 4},
       {10, 30, 40},
       "replay line 3 was not made: Get (int:2)\n"},
      // Several missing, as long as the call is among the next steps.
      {__LINE__,
       {1, 2, 3, 4, 5},
       {1, 4, 5},
       {10, 40, 50},
       "replay line 3 was not made: Get (int:2)\nreplay line 4 was not made: Get (int:3)\n"},
      // One too many: refused, and the recorded step is still the next.
      {__LINE__,
       {1, 2, 3},
       {1, 9, 2, 3},
       {10, 0, 20, 30},
       "replay line 3: expected Get (int:2), got Get (int:9)\n"},
      // One different: refused, and the recorded one not made.
      {__LINE__,
       {1, 2, 3},
       {1, 9, 3},
       {10, 0, 30},
       "replay line 3: expected Get (int:2), got Get (int:9)\n"
       "replay line 3 was not made: Get (int:2)\n"},
      {__LINE__,
       {1},
       {1, 1},
       {10, 0},
       "replay: expected no more calls after line 2, got Get (int:1)\n"},
      {__LINE__, {1, 2}, {1}, {10}, "replay line 3 was not made: Get (int:2)\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    const Replayed run = replay(row.recorded, row.made);
    EXPECT_EQ(run.answers, row.answers);
    EXPECT_EQ(run.report, row.report);
  }
}

TEST(StrictReplay, LooksOnlyAFewStepsAhead) {
  std::vector<int> recorded{1};
  for (int i = 0; i <= static_cast<int>(Replay::kLookAhead); ++i) recorded.push_back(100 + i);
  recorded.push_back(2);
  // The call is beyond the look-ahead: refused, not taken as many missing.
  const Replayed run = replay(recorded, {1, 2});
  EXPECT_EQ(run.answers, (std::vector<int>{10, 0}));
  EXPECT_EQ(run.report.substr(0, run.report.find('\n')),
            "replay line 3: expected Get (int:100), got Get (int:2)");
}

}  // namespace
}  // namespace vardelon::simulator
