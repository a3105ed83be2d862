// Apartments: each thread counts its own CoInitialize(Ex) calls and keeps
// the concurrency model of the first one, as Windows does. The process's
// multithreaded apartment lives while a thread is in it or a usage cookie
// keeps it; while it lives, threads without COM are its implicit members.
// The first single-threaded apartment of the process is its main one until
// it ends.
#include <atomic>
#include <mutex>
#include <new>
#include <set>

#include "com.h"
#include "current_thread.h"
#include "layer_internal.h"

namespace {

void left(bool singleThreaded);

struct Apartment {
  Apartment() = default;
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

  ULONG initialisations = 0;
  bool singleThreaded = false;

  // A thread that ends without uninitialising leaves its apartment, as
  // COM's own clean-up at a thread's end does.
  ~Apartment() {
    if (initialisations > 0) left(singleThreaded);
  }
};

// Threads in the multithreaded apartment plus cookies that keep it.
std::atomic<long> multithreadedUsers = 0;
// The thread of the main single-threaded apartment; 0 while there is none.
std::atomic<DWORD> mainApartmentThread = 0;

// The usage cookies handed out and not yet given back. A cookie is opaque
// to its holder: the address of a byte of its own serves.
std::mutex usageCookiesMutex;
std::set<CO_MTA_USAGE_COOKIE> usageCookies;

thread_local Apartment currentApartment;

void entered(const Apartment& apartment) {
  if (!apartment.singleThreaded) {
    ++multithreadedUsers;
    return;
  }
  DWORD none = 0;
  mainApartmentThread.compare_exchange_strong(none, GetCurrentThreadId());
}

void left(bool singleThreaded) {
  if (!singleThreaded) {
    --multithreadedUsers;
    return;
  }
  DWORD self = GetCurrentThreadId();
  mainApartmentThread.compare_exchange_strong(self, 0);
}

}  // namespace

namespace automation {

bool apartmentJoined() {
  return currentApartment.initialisations > 0 || multithreadedUsers > 0;
}

}  // namespace automation

extern "C" {

// The reserved pointer is ignored, as Windows does for old applications.
HRESULT CoInitializeEx(LPVOID, DWORD model) {
  const bool singleThreaded = (model & COINIT_APARTMENTTHREADED) != 0;
  Apartment& apartment = currentApartment;
  if (apartment.initialisations == 0) {
    apartment.initialisations = 1;
    apartment.singleThreaded = singleThreaded;
    entered(apartment);
    return S_OK;
  }
  if (apartment.singleThreaded != singleThreaded) return RPC_E_CHANGED_MODE;
  ++apartment.initialisations;
  return S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

// An unbalanced call is ignored, as on Windows.
void CoUninitialize() {
  Apartment& apartment = currentApartment;
  if (apartment.initialisations == 0) return;
  if (--apartment.initialisations == 0) left(apartment.singleThreaded);
}

HRESULT CoIncrementMTAUsage(CO_MTA_USAGE_COOKIE* cookie) {
  if (cookie == nullptr) return E_INVALIDARG;
  auto* made = reinterpret_cast<CO_MTA_USAGE_COOKIE>(new (std::nothrow) char);
  if (made == nullptr) return E_OUTOFMEMORY;
  const std::lock_guard lock(usageCookiesMutex);
  usageCookies.insert(made);
  ++multithreadedUsers;
  *cookie = made;
  return S_OK;
}

// A cookie that was not handed out, or was given back already, changes
// nothing; the answer is S_OK all the same, as on Windows.
HRESULT CoDecrementMTAUsage(CO_MTA_USAGE_COOKIE cookie) {
  const std::lock_guard lock(usageCookiesMutex);
  if (usageCookies.erase(cookie) > 0) {
    --multithreadedUsers;
    delete reinterpret_cast<char*>(cookie);
  }
  return S_OK;
}

HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier) {
  if (type == nullptr || qualifier == nullptr) return E_INVALIDARG;
  *qualifier = APTTYPEQUALIFIER_NONE;
  const Apartment& apartment = currentApartment;
  if (apartment.initialisations > 0) {
    const bool main = mainApartmentThread == GetCurrentThreadId();
    *type = !apartment.singleThreaded ? APTTYPE_MTA : main ? APTTYPE_MAINSTA : APTTYPE_STA;
    return S_OK;
  }
  if (multithreadedUsers > 0) {
    *type = APTTYPE_MTA;
    *qualifier = APTTYPEQUALIFIER_IMPLICIT_MTA;
    return S_OK;
  }
  *type = APTTYPE_CURRENT;
  return CO_E_NOTINITIALIZED;
}

}  // extern "C"
