// A class object: the IClassFactory that class activation asks for new
// objects. One template serves every server here, set by two policies:
//   Create    makes an object, HRESULT(REFIID, void**), the first reference
//             going to the caller (NewObject<T> for the usual `new T`);
//   Lifetime  answers AddRef and Release (StaticLifetime for a class object
//             that lives as long as its module, CountedReferences where a
//             test watches the references taken).
// Both are bases, so what they keep and report (a product, a count) is the
// class object's own. Header-only, on automation.h alone, so that any server
// module or test on any platform can include it.
#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "platform/automation.h"

namespace automation {

// A class object registered with CoRegisterClassObject or handed out by
// DllGetClassObject lives as long as the module: nothing it is given deletes it.
struct StaticLifetime {
  ULONG addRef() { return 2; }
  ULONG release() { return 1; }
};

// Counts the references it is given, so that a test sees every AddRef and
// Release; the owner (often the test's stack) deletes it, never the count.
class CountedReferences {
 public:
  ULONG addRef() { return ++references_; }
  ULONG release() { return --references_; }

  // References taken beyond the one its owner holds.
  ULONG extraReferences() const { return references_ - 1; }

 private:
  std::atomic<ULONG> references_{1};
};

// Makes a new `Object`, whose own first reference is given back once the
// caller has the interface it asked for.
template <typename Object>
struct NewObject {
  HRESULT operator()(REFIID riid, void** object) const {
    Object* made = new Object;
    const HRESULT queried = made->QueryInterface(riid, object);
    made->Release();
    return queried;
  }
};

template <typename Create, typename Lifetime = StaticLifetime>
class ClassFactory final : public IClassFactory, public Create, public Lifetime {
 public:
  ClassFactory() = default;
  explicit ClassFactory(Create create) : Create(std::move(create)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Lifetime::addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Lifetime::release(); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    try {
      const HRESULT created = Create::operator()(riid, object);
      if (SUCCEEDED(created)) served_ = true;
      return created;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    locks_ += lock ? 1 : -1;
    if (lock) served_ = true;
    return S_OK;
  }

  // Locks clients hold on the server, which must stay while there are any.
  LONG locks() const { return locks_; }
  // True once a client has had an object or a lock: a server started for
  // clients knows from it that its work has begun.
  bool served() const { return served_; }

 private:
  std::atomic<LONG> locks_{0};
  std::atomic<bool> served_{false};
};

}  // namespace automation
