// The calls in flight on one connection, counted without a lock: a call
// enters and leaves with one atomic step each, and wakes the one who ends
// the connection only when someone waits. The waiter sleeps on a condition
// until the count falls to the calls it holds itself, or until its limit.
#pragma once

#include <atomic>
#include <chrono>

namespace vardelon {

class CallsInFlight {
 public:
  void enter() { count_.fetch_add(1); }
  void leave() {
    count_.fetch_sub(1);
    // After the count: a waiter that has not yet looked at it sees it fall.
    if (awaited_.load()) wakeWaiter();
  }

  // True when no more than `own` calls are in flight.
  bool atMost(long own) const { return count_.load() <= own; }

  // Waits until at most `own` calls remain, for up to `limit`; how many
  // remain beyond `own` (0 when they ended). One waiter at a time.
  long awaitAtMost(long own, std::chrono::milliseconds limit);

 private:
  static void wakeWaiter();

  std::atomic<long> count_ = 0;
  std::atomic<bool> awaited_ = false;
};

}  // namespace vardelon
