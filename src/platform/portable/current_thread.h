// The calling thread's identifier, as Windows gives it: the number the system
// and its debuggers show for the thread.
#pragma once

#include "types.h"

extern "C" {
DWORD GetCurrentThreadId();
}
