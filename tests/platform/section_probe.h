// Whether a critical section is free: asked from another thread, since the
// owner may always enter again.
#pragma once

#include <thread>

#include "platform/automation.h"

inline BOOL enterableFromAnotherThread(CRITICAL_SECTION& section) {
  BOOL entered = FALSE;
  std::thread([&] {
    entered = TryEnterCriticalSection(&section);
    if (entered) LeaveCriticalSection(&section);
  }).join();
  return entered;
}
