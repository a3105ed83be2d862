// The lock on the server's state.
#pragma once

#include "platform/critical_section.h"

namespace vardelon::simulator {

using RecursiveLock = automation::CriticalSection;

}  // namespace vardelon::simulator
