// The calling thread's membership of COM's multithreaded apartment, as far
// as the library began it. Ending it gives back only that: a thread that was
// already in a single-threaded apartment (a UI thread, a host that set COM up
// first) keeps its own initialisation whatever the library does.
#pragma once

#include <thread>

namespace vardelon {

class ApartmentMembership {
 public:
  // Joins the calling thread to the multithreaded apartment. A refusal
  // (RPC_E_CHANGED_MODE: the thread is in another apartment) is kept as
  // "began nothing"; the steps after it show whether COM is usable.
  static ApartmentMembership join();

  ApartmentMembership(ApartmentMembership&& other) noexcept;
  ApartmentMembership& operator=(ApartmentMembership&&) = delete;
  ~ApartmentMembership();

 private:
  ApartmentMembership(bool began, std::thread::id thread) : began_(began), thread_(thread) {}

  // Uninitialised on its own thread only: COM counts initialisations per thread.
  bool began_;
  std::thread::id thread_;
};

}  // namespace vardelon
