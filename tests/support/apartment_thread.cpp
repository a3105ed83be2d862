/*
 * Runs work handed to it on one worker thread that stays in a chosen COM apartment. The
 * constructor starts serve. run publishes a pointer to the work under the mutex, then waits until
 * serve has run it and cleared the pointer. The destructor sets stopping_ and joins.
 * ApartmentScope uninitialises only when its CoInitializeEx succeeded.
 */
#include "apartment_thread.h"

namespace vardelon::testing {

const char* nameOf(Apartment apartment) {
  switch (apartment) {
    case Apartment::None:
      return "a thread without COM";
    case Apartment::Multithreaded:
      return "an MTA thread";
    case Apartment::SingleThreaded:
      return "an STA thread";
  }
  return "?";
}

ApartmentScope::ApartmentScope(Apartment apartment) {
  if (apartment == Apartment::None) return;
  const DWORD model =
      apartment == Apartment::Multithreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED;
  // S_FALSE counts as begun as well, so each successful initialise is paired with one
  // CoUninitialize.
  began_ = SUCCEEDED(CoInitializeEx(nullptr, model));
}

ApartmentScope::~ApartmentScope() {
  if (began_) CoUninitialize();
}

ApartmentThread::ApartmentThread(Apartment apartment)
    : thread_([this, apartment] { serve(apartment); }) {}

ApartmentThread::~ApartmentThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ApartmentThread::run(const std::function<void()>& work) {
  std::unique_lock lock(mutex_);
  work_ = &work;
  changed_.notify_all();
  changed_.wait(lock, [&] { return work_ == nullptr; });
}

void ApartmentThread::serve(Apartment apartment) {
  const ApartmentScope scope(apartment);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return work_ != nullptr || stopping_; });
    // Work already handed over still runs before stopping takes effect.
    if (work_ == nullptr) return;
    lock.unlock();
    (*work_)();
    lock.lock();
    work_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace vardelon::testing
