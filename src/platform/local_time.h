// The local calendar time of a moment, from any thread.
#pragma once

#include <ctime>

namespace automation {

std::tm localTime(std::time_t moment);

}  // namespace automation
