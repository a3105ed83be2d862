// A tiny in-process server: DllGetClassObject hands out a class factory
// whose objects implement IUnknown only and count themselves.
#include <atomic>

#include "platform/class_factory.h"
#include "test_server.h"

namespace {

std::atomic<int> liveObjects{0};

class Object final : public IUnknown {
 public:
  Object() { ++liveObjects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *object = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      --liveObjects;
      delete this;
    }
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// One class object for the life of the library.
automation::ClassFactory<automation::NewObject<Object>> factory;

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  *object = nullptr;
  if (clsid != kTestServerClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, object);
}

extern "C" int TestServerLiveObjects() {
  return liveObjects;
}
