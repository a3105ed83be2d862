// What makes an interface usable from every apartment: the Global Interface
// Table, the one object of the class CLSID_StdGlobalInterfaceTable, and the
// free-threaded marshaler. Every apartment may call an object here, so a
// table's entry is the object itself: a reference on the interface it was
// registered as, handed out again with one more reference.
#include <atomic>
#include <map>
#include <mutex>
#include <new>

#include "com.h"
#include "interface_table.h"
#include "platform/class_factory.h"

namespace {

class InterfaceTable final : public IGlobalInterfaceTable {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IGlobalInterfaceTable)) {
      return E_NOINTERFACE;
    }
    *object = static_cast<IGlobalInterfaceTable*>(this);
    return S_OK;
  }
  // The table lives as long as the process.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE RegisterInterfaceInGlobal(IUnknown* object, REFIID riid,
                                                      DWORD* cookie) override {
    // A refusal leaves *cookie as it was, as Windows does.
    if (object == nullptr || cookie == nullptr) return E_INVALIDARG;
    IUnknown* registered = nullptr;
    const HRESULT queried = object->QueryInterface(riid, reinterpret_cast<void**>(&registered));
    if (FAILED(queried)) return queried;
    try {
      const std::lock_guard lock(mutex_);
      entries_.emplace(nextCookie_, registered);
      *cookie = nextCookie_++;
      return S_OK;
    } catch (const std::bad_alloc&) {
      registered->Release();
      return E_OUTOFMEMORY;
    }
  }

  HRESULT STDMETHODCALLTYPE RevokeInterfaceFromGlobal(DWORD cookie) override {
    IUnknown* registered = nullptr;
    {
      const std::lock_guard lock(mutex_);
      const auto found = entries_.find(cookie);
      if (found == entries_.end()) return E_INVALIDARG;
      registered = found->second;
      entries_.erase(found);
    }
    // Released outside the lock: the last release may call back into COM.
    registered->Release();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetInterfaceFromGlobal(DWORD cookie, REFIID riid,
                                                   void** object) override {
    // An unknown cookie leaves *object as it was, as Windows does.
    if (object == nullptr) return E_INVALIDARG;
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(cookie);
    if (found == entries_.end()) return E_INVALIDARG;
    return found->second->QueryInterface(riid, object);
  }

 private:
  std::mutex mutex_;
  std::map<DWORD, IUnknown*> entries_;  // each holds one reference
  DWORD nextCookie_ = 0x100;
};

InterfaceTable theTable;

struct HandOutTheTable {
  HRESULT operator()(REFIID riid, void** object) const {
    return theTable.QueryInterface(riid, object);
  }
};

automation::ClassFactory<HandOutTheTable> theTableClass;

// The inner unknown of an aggregated free-threaded marshaler.
class FreeThreadedMarshaler final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ~FreeThreadedMarshaler() = default;
  std::atomic<ULONG> references_{1};
};

}  // namespace

extern "C" HRESULT CoCreateFreeThreadedMarshaler(LPUNKNOWN, LPUNKNOWN* marshaler) {
  if (marshaler == nullptr) return E_INVALIDARG;
  *marshaler = new (std::nothrow) FreeThreadedMarshaler;
  return *marshaler != nullptr ? S_OK : E_OUTOFMEMORY;
}

namespace automation {

IUnknown* interfaceTableClassObject() {
  return &theTableClass;
}

}  // namespace automation
