// The Global Interface Table: where apartments are not enforced, every
// apartment gets the registered object itself, with a reference of its own,
// and the entry's reference goes with the entry.
#include <gtest/gtest.h>

#include <thread>

#include "counted_objects.h"
#include "platform/automation.h"

namespace {

using platform_testing::CountedUnknown;

// Each test runs in the multithreaded apartment with a table from CoCreateInstance. TearDown
// releases the table before leaving the apartment.
class InterfaceTable : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table_)),
              S_OK);
  }
  void TearDown() override {
    table_->Release();
    CoUninitialize();
  }

  IGlobalInterfaceTable* table_ = nullptr;
};

TEST_F(InterfaceTable, EveryApartmentGetsTheObjectWithAReference) {
  CountedUnknown object;
  DWORD cookie = 0;
  ASSERT_EQ(table_->RegisterInterfaceInGlobal(&object, IID_IUnknown, &cookie), S_OK);
  // That one extra reference is the one the entry holds.
  EXPECT_EQ(object.extraReferences(), 1u) << "the entry's";
  std::thread([&] {
    // The reading thread joins a single-threaded apartment, so the object crosses apartments, and
    // the same pointer must still come back.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    IUnknown* got = nullptr;
    EXPECT_EQ(table_->GetInterfaceFromGlobal(cookie, IID_IUnknown, reinterpret_cast<void**>(&got)),
              S_OK);
    EXPECT_EQ(got, &object);
    // Two references: the entry's, and the one returned to this thread, released just after.
    EXPECT_EQ(object.extraReferences(), 2u);
    if (got != nullptr) got->Release();
    CoUninitialize();
  }).join();
  EXPECT_EQ(table_->RevokeInterfaceFromGlobal(cookie), S_OK);
  // Revoking the entry releases its reference, bringing the count back to zero.
  EXPECT_EQ(object.extraReferences(), 0u);
}

TEST_F(InterfaceTable, RefusesWhatItCannotServe) {
  CountedUnknown object;
  // Seven is a sentinel for the check that refusals leave the cookie alone.
  DWORD cookie = 7;
  EXPECT_EQ(table_->RegisterInterfaceInGlobal(nullptr, IID_IUnknown, &cookie), E_INVALIDARG);
  // CountedUnknown answers only IID_IUnknown, so registering it as IID_IDispatch is refused with
  // E_NOINTERFACE.
  EXPECT_EQ(table_->RegisterInterfaceInGlobal(&object, IID_IDispatch, &cookie), E_NOINTERFACE);
  EXPECT_EQ(cookie, 7u) << "a refusal leaves the cookie as it was";
  IUnknown* got = &object;
  EXPECT_EQ(table_->GetInterfaceFromGlobal(12345, IID_IUnknown, reinterpret_cast<void**>(&got)),
            E_INVALIDARG);
  EXPECT_EQ(got, &object) << "an unknown cookie leaves the pointer as it was";
  EXPECT_EQ(table_->RevokeInterfaceFromGlobal(12345), E_INVALIDARG);
  // None of the refused calls left a reference on the object.
  EXPECT_EQ(object.extraReferences(), 0u);
}

}  // namespace
