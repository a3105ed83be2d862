// A lock for code that builds wherever the automation layer does: a Win32
// critical section (MinGW's win32-thread compilers have no std::mutex).
// Recursive, and usable with std::scoped_lock.
#pragma once

#include "platform/automation.h"

namespace automation {

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void lock() { EnterCriticalSection(&section_); }
  void unlock() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

}  // namespace automation
