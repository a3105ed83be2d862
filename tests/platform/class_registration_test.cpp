// Class objects registered in the process: they take precedence over the
// registry, the first registration wins, and the layer holds exactly one
// reference on each factory while it is registered.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "counted_objects.h"
#include "platform/automation.h"
#include "registry_files.h"
#include "test_server.h"

namespace {

using platform_testing::CountedFactory;
using vardelon::testing::RegistryFiles;

class ClassRegistration : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // The test server is registered too: registered objects must win over it.
    const std::u16string clsid = kTestServerClsidText;
    // The UTF-16 CLSID text is narrowed one code unit at a time into the key name. This loses
    // nothing because GUID text holds only ASCII hex digits, dashes and braces.
    registry_.useOnly(std::string(vardelon::testing::kRegHeader) + "[HKEY_CLASSES_ROOT\\CLSID\\" +
                      std::string(clsid.begin(), clsid.end()) + "\\InprocServer32]\n@=\"" +
                      PLATFORM_TEST_SERVER + "\"\n");
  }
  // Pairs with the CoInitializeEx in SetUp. A test that leaves the apartment part-way must join it
  // again before returning, or this call would be unbalanced.
  void TearDown() override { CoUninitialize(); }

  // REGCLS_MULTIPLEUSE keeps the factory registered after it serves a create, so one registration
  // can answer several creates. The returned cookie is what CoRevokeClassObject takes. A zero
  // cookie counts as a failure, because a failed registration writes zero.
  DWORD registerFactory(CountedFactory& factory, DWORD context = CLSCTX_INPROC_SERVER) {
    DWORD cookie = 0;
    EXPECT_EQ(
        CoRegisterClassObject(kTestServerClsid, &factory, context, REGCLS_MULTIPLEUSE, &cookie),
        S_OK);
    EXPECT_NE(cookie, 0u);
    return cookie;
  }

  // The object CoCreateInstance makes, released at once (the fakes survive).
  static IUnknown* createdObject() {
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kTestServerClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    // Releasing before the return keeps the product's count at its base, so later extraReferences
    // checks see only references the layer itself kept. The returned pointer is only compared,
    // never called.
    if (object != nullptr) object->Release();
    return object;
  }

  // Held for the fixture's life so the registry written in SetUp stays in place for every lookup
  // the test makes.
  RegistryFiles registry_;
};

TEST_F(ClassRegistration, RegisteredFactoryServesBeforeTheRegistry) {
  CountedFactory factory;
  const DWORD cookie = registerFactory(factory);
  // One extra reference: the one the layer holds while the factory is registered.
  EXPECT_EQ(factory.extraReferences(), 1u);
  // The create reaches the registered factory even though the registry also names the test server
  // for this CLSID.
  EXPECT_EQ(createdObject(), &factory.product);
  EXPECT_EQ(factory.extraReferences(), 1u)
      << "the factory reference taken for the call is given back";
  // Zero, because createdObject released the product and the layer kept no reference to it.
  EXPECT_EQ(factory.product.extraReferences(), 0u);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  // Revoking gives back the registration's reference, so the count falls from 1 to 0.
  EXPECT_EQ(factory.extraReferences(), 0u);
  IUnknown* fromServer = createdObject();
  EXPECT_NE(fromServer, nullptr);
  EXPECT_NE(fromServer, &factory.product) << "revoked: the registry's server serves again";
}

// Two factories under one CLSID get distinct cookies. Creates go to the first until it is revoked,
// then to the second.
TEST_F(ClassRegistration, FirstRegistrationWinsUntilRevoked) {
  CountedFactory first, second;
  const DWORD firstCookie = registerFactory(first);
  const DWORD secondCookie = registerFactory(second);
  EXPECT_NE(firstCookie, secondCookie);
  EXPECT_EQ(createdObject(), &first.product);
  EXPECT_EQ(CoRevokeClassObject(firstCookie), S_OK);
  EXPECT_EQ(createdObject(), &second.product);
  EXPECT_EQ(CoRevokeClassObject(secondCookie), S_OK);
  // Each revocation released exactly the one reference its registration held.
  EXPECT_EQ(first.extraReferences(), 0u);
  EXPECT_EQ(second.extraReferences(), 0u);
}

// A factory registered with CLSCTX_LOCAL_SERVER alone answers only requests whose context includes
// that bit.
TEST_F(ClassRegistration, ContextMustMatch) {
  CountedFactory local;
  const DWORD cookie = registerFactory(local, CLSCTX_LOCAL_SERVER);
  EXPECT_EQ(createdObject(), &local.product) << "CLSCTX_ALL includes the local server";
  IUnknown* object = nullptr;
  // With only the in-process bit, the local-server registration is passed over and the registry's
  // test server answers. The object is therefore not the product, and it is released by hand.
  ASSERT_EQ(CoCreateInstance(kTestServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            S_OK);
  EXPECT_NE(object, &local.product);
  object->Release();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassRegistration, ClassObjectIsReturnedWithAReference) {
  CountedFactory factory;
  const DWORD cookie = registerFactory(factory);
  IClassFactory* got = nullptr;
  ASSERT_EQ(CoGetClassObject(kTestServerClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&got)),
            S_OK);
  EXPECT_EQ(got, &factory);
  // Two references: the registration's, and the one CoGetClassObject handed back with the pointer.
  EXPECT_EQ(factory.extraReferences(), 2u);
  got->Release();
  // A nonzero sentinel, so the check below proves that a failed call writes null into the out
  // pointer instead of leaving it as it was.
  void* none = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CoGetClassObject(kTestServerClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IDispatch, &none),
            E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // Back to the registration's single reference: the Release above returned one, and the refused
  // IDispatch query kept none.
  EXPECT_EQ(factory.extraReferences(), 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassRegistration, AggregationRefusalPassesThrough) {
  CountedFactory factory;
  const DWORD cookie = registerFactory(factory);
  // Another sentinel; passing the product as the outer unknown asks for aggregation, which the
  // factory refuses.
  void* object = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CoCreateInstance(kTestServerClsid, &factory.product, CLSCTX_ALL, IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  // The reference taken on the factory for this call is given back even though the create failed.
  EXPECT_EQ(factory.extraReferences(), 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassRegistration, RevokingNeedsALiveCookie) {
  CountedFactory factory;
  const DWORD cookie = registerFactory(factory);
  // Cookie + 1000 names no live registration, so the revoke is refused and the factory keeps its
  // reference.
  EXPECT_EQ(CoRevokeClassObject(cookie + 1000), E_INVALIDARG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  // Once revoked, a cookie is spent. A second revoke is refused like an unknown cookie, and the
  // reference is not released twice.
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  EXPECT_EQ(factory.extraReferences(), 0u);
}

TEST_F(ClassRegistration, ArgumentsAndApartmentAreChecked) {
  CountedFactory factory;
  // Seven is a nonzero start, so the zero checked inside the thread shows that a registration
  // refused for lack of an apartment writes zero.
  DWORD cookie = 7;
  EXPECT_EQ(CoRegisterClassObject(kTestServerClsid, nullptr, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(kTestServerClsid, &factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, nullptr),
            E_INVALIDARG);
  // The null CLSID pointer selects the pointer overload and is refused rather than read.
  EXPECT_EQ(CoRegisterClassObject(static_cast<const CLSID*>(nullptr), &factory,
                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            E_INVALIDARG);
  // With no thread in the multithreaded apartment, a thread without COM is
  // in no apartment at all.
  CoUninitialize();
  // This thread never calls CoInitializeEx. With the main thread gone from the multithreaded
  // apartment, both calls fail with CO_E_NOTINITIALIZED.
  std::thread([&] {
    EXPECT_EQ(CoRegisterClassObject(kTestServerClsid, &factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(cookie, 0u);
    // Even with a cookie argument, the missing apartment is what gets reported, not an unknown
    // cookie.
    EXPECT_EQ(CoRevokeClassObject(1), CO_E_NOTINITIALIZED);
  }).join();
  EXPECT_EQ(factory.extraReferences(), 0u);
  // Rejoins the apartment so that TearDown's CoUninitialize stays paired.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
}

// A registration made on one thread is found, and revoked, from another thread in the same
// multithreaded apartment.
TEST_F(ClassRegistration, RegistrationsAreSharedBetweenThreads) {
  CountedFactory factory;
  const DWORD cookie = registerFactory(factory);
  std::thread([&] {
    // An ASSERT inside the lambda returns only from the lambda, so a failure ends the thread
    // without the create or the revoke.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(createdObject(), &factory.product);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    CoUninitialize();
  }).join();
  // The revoke made on the other thread released the registration's reference here too.
  EXPECT_EQ(factory.extraReferences(), 0u);
}

}  // namespace
