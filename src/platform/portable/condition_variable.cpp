// Condition variables on pthreads. Timed sleeps measure the monotonic clock,
// so that a change of the wall clock neither cuts nor stretches them.
#include "condition_variable.h"

#include <cerrno>
#include <ctime>

namespace {

// What the last call that sets it left for GetLastError on this thread.
thread_local DWORD lastError = 0;

timespec monotonicDeadline(DWORD milliseconds) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

}  // namespace

extern "C" {

void InitializeConditionVariable(PCONDITION_VARIABLE variable) {
  pthread_cond_init(&variable->condition, nullptr);
}

BOOL SleepConditionVariableCS(PCONDITION_VARIABLE variable, LPCRITICAL_SECTION section,
                              DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    pthread_cond_wait(&variable->condition, &section->mutex);
    return TRUE;
  }
  const timespec deadline = monotonicDeadline(milliseconds);
  if (pthread_cond_clockwait(&variable->condition, &section->mutex, CLOCK_MONOTONIC, &deadline) ==
      ETIMEDOUT) {
    lastError = ERROR_TIMEOUT;
    return FALSE;
  }
  return TRUE;
}

void WakeConditionVariable(PCONDITION_VARIABLE variable) {
  pthread_cond_signal(&variable->condition);
}

void WakeAllConditionVariable(PCONDITION_VARIABLE variable) {
  pthread_cond_broadcast(&variable->condition);
}

DWORD GetLastError() {
  return lastError;
}

}  // extern "C"
