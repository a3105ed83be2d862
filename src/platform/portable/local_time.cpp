/*
 * Local calendar fields for a moment, through reentrant localtime_r.
 */
#include "platform/local_time.h"

namespace automation {

std::tm localTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace automation
