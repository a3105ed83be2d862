#include "link/apartment.h"

#include <utility>

namespace vardelon {

ApartmentMembership ApartmentMembership::join() {
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // S_FALSE too adds one to the thread's count, which the end gives back.
  return ApartmentMembership(SUCCEEDED(joined), std::this_thread::get_id());
}

ApartmentMembership::ApartmentMembership(ApartmentMembership&& other) noexcept
    : began_(std::exchange(other.began_, false)), thread_(other.thread_) {}

ApartmentMembership::~ApartmentMembership() {
  if (began_ && thread_ == std::this_thread::get_id()) CoUninitialize();
}

bool HomeApartment::callingThreadInMultithreaded() {
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && type == APTTYPE_MTA;
}

// A thread that COM does not know (its initialisation failed) is taken as an
// apartment of its own: only it uses what it obtained.
HomeApartment HomeApartment::ofCallingThread() {
  return HomeApartment(GetCurrentThreadId(), callingThreadInMultithreaded());
}

}  // namespace vardelon
