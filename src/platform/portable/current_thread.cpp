// Linux's thread identifiers are the kernel's, as `ps -L` and gdb show them.
#include "current_thread.h"

#include <unistd.h>

extern "C" {

DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(gettid());
}
}
