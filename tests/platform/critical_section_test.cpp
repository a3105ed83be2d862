// Critical sections are re-entrant for their owner and exclusive for others.
#include <gtest/gtest.h>

#include <thread>

#include "platform/automation.h"
#include "section_probe.h"

namespace {

// Three entries by one thread need three leaves; only after the last does another thread get in.
TEST(CriticalSection, OwnerMayEnterAgain) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  // TryEnter succeeds for the owner as a third counted entry, which is why three leaves follow.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EXPECT_FALSE(enterableFromAnotherThread(section));
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  EXPECT_FALSE(enterableFromAnotherThread(section)) << "still entered once";
  LeaveCriticalSection(&section);
  EXPECT_TRUE(enterableFromAnotherThread(section));
  DeleteCriticalSection(&section);
}

// Four threads each add 10000 through a separate read and write. The result is 40000 only if no
// increment is lost, and without the section two threads could read the same value.
TEST(CriticalSection, SerialisesThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long counter = 0;
  std::thread threads[4];
  for (std::thread& thread : threads) {
    thread = std::thread([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&section);
        const long seen = counter;
        counter = seen + 1;
        LeaveCriticalSection(&section);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&section);
}

}  // namespace
