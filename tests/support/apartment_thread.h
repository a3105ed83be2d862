// A thread in a COM apartment of its choosing, which runs the work it is
// handed one piece at a time, each on the same thread, until it goes. A
// single-threaded one pumps no messages: a Java thread does not either.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/automation.h"

namespace vardelon::testing {

enum class Apartment { None, Multithreaded, SingleThreaded };

const char* nameOf(Apartment apartment);

// COM initialised in `apartment` for the life of the scope (nothing for None).
class ApartmentScope {
 public:
  explicit ApartmentScope(Apartment apartment);
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;
  ~ApartmentScope();

 private:
  bool began_ = false;
};

class ApartmentThread {
 public:
  explicit ApartmentThread(Apartment apartment);
  ApartmentThread(const ApartmentThread&) = delete;
  ApartmentThread& operator=(const ApartmentThread&) = delete;
  ~ApartmentThread();

  // Runs `work` on the thread and returns once it has.
  void run(const std::function<void()>& work);

 private:
  void serve(Apartment apartment);

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* work_ = nullptr;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vardelon::testing
