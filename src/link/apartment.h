// COM apartments as the connection meets them: the membership of the
// multithreaded apartment that connect began on its thread, and the
// apartment the connection's pointers belong to.
#pragma once

#include <thread>

#include "platform/automation.h"

namespace vardelon {

// The calling thread's membership of COM's multithreaded apartment, as far
// as the library began it. Ending it gives back only that: a thread that was
// already in a single-threaded apartment (a UI thread, a host that set COM up
// first) keeps its own initialisation whatever the library does.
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

// An apartment, as one thread found itself in it: the process's
// multithreaded apartment, or that thread's single-threaded one. Pointers
// obtained there are used and released there.
class HomeApartment {
 public:
  static HomeApartment ofCallingThread();

  // Whether the calling thread is in this apartment. On the thread it was
  // found on that is one comparison; elsewhere, for the multithreaded
  // apartment, one question to COM: a thread without COM counts as a member
  // while the apartment lives.
  bool holdsCallingThread() const {
    return GetCurrentThreadId() == thread_ || (multithreaded_ && callingThreadInMultithreaded());
  }
  bool multithreaded() const { return multithreaded_; }

 private:
  HomeApartment(DWORD thread, bool multithreaded)
      : thread_(thread), multithreaded_(multithreaded) {}
  static bool callingThreadInMultithreaded();

  DWORD thread_;
  bool multithreaded_;
};

}  // namespace vardelon
