// COM fakes that count the references they are given, so that a test can
// see every AddRef and Release the layer makes. They live on the test's
// stack: the count is checked, never used to delete.
#pragma once

#include "platform/automation.h"
#include "platform/class_factory.h"

namespace platform_testing {

class CountedUnknown final : public IUnknown, public automation::CountedReferences {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *object = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }
};

// Hands out `product`, with a new reference, as the class factory's object.
struct ProductHandout {
  HRESULT operator()(REFIID riid, void** object) { return product.QueryInterface(riid, object); }

  CountedUnknown product;
};

// A class factory that hands out `product`, rejects aggregation as most
// factories do and counts the references the layer takes on it.
using CountedFactory = automation::ClassFactory<ProductHandout, automation::CountedReferences>;

}  // namespace platform_testing
