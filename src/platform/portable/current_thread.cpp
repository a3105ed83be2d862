// Linux's thread identifiers are the kernel's, as `ps -L` and gdb show them.
#include "current_thread.h"

#include <pthread.h>
#include <unistd.h>

namespace {

// gettid() is a system call each time, and the library asks on every call to
// the application: each thread keeps its own. The thread of a child made by
// fork() is another one, and asks again.
thread_local DWORD knownId = 0;

void forgetAfterFork() {
  knownId = 0;
}

}  // namespace

extern "C" {

DWORD GetCurrentThreadId() {
  if (knownId == 0) {
    static const int forgottenAfterFork = pthread_atfork(nullptr, nullptr, forgetAfterFork);
    (void)forgottenAfterFork;
    knownId = static_cast<DWORD>(gettid());
  }
  return knownId;
}
}
