// Win32 condition variables, slept on with a critical section: a sleeper
// gives the section up while it sleeps and holds it again when it wakes.
// Like Windows' own they need no deletion, may wake without a wake-up (the
// sleeper tests its condition again), and a sleep that times out returns
// FALSE with GetLastError() == ERROR_TIMEOUT. The section must be entered
// once by the sleeping thread.
#pragma once

#include <pthread.h>

#include "critical_section.h"
#include "types.h"

struct CONDITION_VARIABLE {
  pthread_cond_t condition;
};
using PCONDITION_VARIABLE = CONDITION_VARIABLE*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD ERROR_TIMEOUT = 1460;

extern "C" {
void InitializeConditionVariable(PCONDITION_VARIABLE variable);
BOOL SleepConditionVariableCS(PCONDITION_VARIABLE variable, LPCRITICAL_SECTION section,
                              DWORD milliseconds);
void WakeConditionVariable(PCONDITION_VARIABLE variable);
void WakeAllConditionVariable(PCONDITION_VARIABLE variable);
DWORD GetLastError();
}
