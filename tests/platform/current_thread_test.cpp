// A thread's identifier is the kernel's number for it: the same for each call
// on one thread, different on another, and what the system lists for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/automation.h"

namespace {

TEST(CurrentThread, IsTheKernelsNumberForTheThread) {
  const DWORD main = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentThreadId(), main);
  EXPECT_EQ(main, static_cast<DWORD>(getpid())) << "the first thread's number is the process's";

  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, main);
  EXPECT_NE(other, 0U);
}

TEST(CurrentThread, IsListedByTheSystem) {
  DWORD number = 0;
  std::string status;
  std::thread([&] {
    number = GetCurrentThreadId();
    std::ifstream file("/proc/self/task/" + std::to_string(number) + "/status");
    std::getline(file, status);
  }).join();
  EXPECT_FALSE(status.empty()) << "no /proc/self/task/" << number;
}

}  // namespace
