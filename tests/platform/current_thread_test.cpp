// A thread's identifier is the kernel's number for it: the same for each call
// on one thread, different on another, and what the system lists for it, in
// a child made by fork() too.
#include <gtest/gtest.h>
#include <sys/wait.h>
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

TEST(CurrentThread, IsTheChildsOwnAfterFork) {
  const DWORD parent = GetCurrentThreadId();
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Exit status 0 only when the child's thread gives the child's number.
    _exit(GetCurrentThreadId() == static_cast<DWORD>(getpid()) && GetCurrentThreadId() != parent
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child's thread kept its parent's number";
  EXPECT_EQ(GetCurrentThreadId(), parent);
}

}  // namespace
