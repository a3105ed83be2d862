#include "link/apartment_release.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/critical_section.h"

namespace vardelon {
namespace {

struct Waiting {
  std::shared_ptr<const void> held;
  HomeApartment home;
};

std::atomic<bool> anyWaiting = false;

// Never destroyed: at the process's end COM may be gone already, and what
// still waits is the system's to reclaim.
struct WaitingList {
  automation::CriticalSection section;
  std::vector<Waiting> entries;
};
WaitingList& waitingList() {
  static WaitingList* const list = new WaitingList;
  return *list;
}

}  // namespace

void releaseInApartment(std::shared_ptr<const void> held, const HomeApartment& home) {
  if (home.holdsCallingThread()) return;  // `held` goes here
  WaitingList& list = waitingList();
  const std::scoped_lock lock(list.section);
  list.entries.push_back({std::move(held), home});
  anyWaiting = true;
}

void releaseWaitingHere() {
  if (!anyWaiting.load(std::memory_order_relaxed)) return;
  std::vector<Waiting> released;
  {
    WaitingList& list = waitingList();
    const std::scoped_lock lock(list.section);
    std::erase_if(list.entries, [&](Waiting& entry) {
      if (!entry.home.holdsCallingThread()) return false;
      released.push_back(std::move(entry));
      return true;
    });
    anyWaiting = !list.entries.empty();
  }
  // Released outside the lock: a release may call into COM for a while.
}

}  // namespace vardelon
