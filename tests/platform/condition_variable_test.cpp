// Condition variables slept on with a critical section: a sleeper gives the
// section up while it sleeps, holds it again when it returns, and a sleep
// that nobody ends times out as Windows reports it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/automation.h"
#include "section_probe.h"

namespace {

struct Waiting {
  Waiting() {
    InitializeCriticalSection(&section);
    InitializeConditionVariable(&changed);
  }
  ~Waiting() { DeleteCriticalSection(&section); }
  CRITICAL_SECTION section;
  CONDITION_VARIABLE changed;
};

TEST(ConditionVariable, AnUnwokenSleepTimesOutHoldingTheSectionAgain) {
  Waiting waiting;
  using Clock = std::chrono::steady_clock;
  for (const DWORD milliseconds : {0U, 30U}) {
    SCOPED_TRACE(milliseconds);
    EnterCriticalSection(&waiting.section);
    const Clock::time_point started = Clock::now();
    EXPECT_FALSE(SleepConditionVariableCS(&waiting.changed, &waiting.section, milliseconds));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(milliseconds));
    EXPECT_FALSE(enterableFromAnotherThread(waiting.section));
    LeaveCriticalSection(&waiting.section);
  }
}

// Each sleeper waits for the word under the section, as users of a condition
// do; the waker can enter only because the sleepers gave the section up.
TEST(ConditionVariable, WakeAllWakesEverySleeper) {
  Waiting waiting;
  constexpr int kSleepers = 4;
  bool told = false;
  int asleep = 0;
  int woken = 0;
  std::vector<std::thread> sleepers;
  for (int index = 0; index < kSleepers; ++index) {
    sleepers.emplace_back([&] {
      EnterCriticalSection(&waiting.section);
      ++asleep;
      WakeAllConditionVariable(&waiting.changed);
      while (!told) SleepConditionVariableCS(&waiting.changed, &waiting.section, INFINITE);
      ++woken;
      LeaveCriticalSection(&waiting.section);
    });
  }
  EnterCriticalSection(&waiting.section);
  while (asleep < kSleepers) SleepConditionVariableCS(&waiting.changed, &waiting.section, INFINITE);
  told = true;
  WakeAllConditionVariable(&waiting.changed);
  LeaveCriticalSection(&waiting.section);
  for (std::thread& sleeper : sleepers) sleeper.join();
  EXPECT_EQ(woken, kSleepers);
}

TEST(ConditionVariable, WakeOneEndsASleepBeforeItsLimit) {
  Waiting waiting;
  bool asleep = false;
  bool told = false;
  BOOL slept = TRUE;
  std::thread sleeper([&] {
    EnterCriticalSection(&waiting.section);
    asleep = true;
    WakeAllConditionVariable(&waiting.changed);
    // Ten minutes: only the wake-up ends the sleep in time.
    while (!told && slept) {
      slept = SleepConditionVariableCS(&waiting.changed, &waiting.section, 600000);
    }
    LeaveCriticalSection(&waiting.section);
  });
  EnterCriticalSection(&waiting.section);
  while (!asleep) SleepConditionVariableCS(&waiting.changed, &waiting.section, INFINITE);
  told = true;
  WakeConditionVariable(&waiting.changed);
  LeaveCriticalSection(&waiting.section);
  sleeper.join();
  EXPECT_TRUE(slept);
}

}  // namespace
