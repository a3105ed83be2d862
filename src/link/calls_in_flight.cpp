#include "link/calls_in_flight.h"

#include "platform/automation.h"

namespace vardelon {
namespace {

// The waiter's section and condition. One pair serves every connection:
// only the one ending a connection waits, and it holds connectLock.
struct Waiting {
  Waiting() {
    InitializeCriticalSection(&section);
    InitializeConditionVariable(&changed);
  }
  CRITICAL_SECTION section;
  CONDITION_VARIABLE changed;
};

Waiting& waiting() {
  static Waiting shared;
  return shared;
}

}  // namespace

long CallsInFlight::awaitAtMost(long own, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  if (atMost(own)) return 0;
  Waiting& state = waiting();
  // Before the count is read again: a call that leaves after this wakes us.
  awaited_.store(true);
  const Clock::time_point deadline = Clock::now() + limit;
  EnterCriticalSection(&state.section);
  long remaining = count_.load() - own;
  while (remaining > 0 && Clock::now() < deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    SleepConditionVariableCS(&state.changed, &state.section, static_cast<DWORD>(left.count()));
    remaining = count_.load() - own;
  }
  LeaveCriticalSection(&state.section);
  awaited_.store(false);
  return remaining > 0 ? remaining : 0;
}

// Under the section, so that the wake-up falls either before the waiter reads
// the count or while it sleeps.
void CallsInFlight::wakeWaiter() {
  Waiting& state = waiting();
  EnterCriticalSection(&state.section);
  WakeAllConditionVariable(&state.changed);
  LeaveCriticalSection(&state.section);
}

}  // namespace vardelon
