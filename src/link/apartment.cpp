#include "link/apartment.h"

#include <utility>

#include "platform/automation.h"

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

}  // namespace vardelon
