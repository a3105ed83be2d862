// The static libstdc++ that the Linux natives link asks glibc for arc4random
// (new in glibc 2.36) on behalf of std::random_device("arc4random"), which
// nothing here uses; this definition, private to each library, answers from
// getrandom (glibc 2.25) so that the libraries need no glibc newer than the
// baseline the build states.
#include <sys/random.h>

#include <cstdint>
#include <cstdlib>

extern "C" __attribute__((visibility("hidden"))) std::uint32_t arc4random() {
  std::uint32_t value = 0;
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    std::abort();
  }
  return value;
}
