// What VariantClear releases and VariantCopy duplicates, counted.
#include <algorithm>
#include <cstring>
#include <string>

#include "counted_objects.h"
#include "leak_checked_test.h"
#include "platform/automation.h"
#include "variant_builders.h"

namespace {

using platform_testing::CountedUnknown;
using Variant = vardelon::testing::LeakCheckedTest;
using vardelon::testing::bstrVariantOf;
using vardelon::testing::variantOf;

// The VARIANT takes over whatever reference the caller hands it, with no AddRef here, so clearing
// it releases a reference the caller must have added.
VARIANT unknownVariant(IUnknown* object) {
  VARIANT value = variantOf(VT_UNKNOWN);
  V_UNKNOWN(&value) = object;
  return value;
}

// A one-dimensional BSTR array, lower bound 0, of `elements` entries. It is counted by newArrays()
// and is owned by the VARIANT.
VARIANT arrayVariant(ULONG elements) {
  VARIANT value = variantOf(VT_ARRAY | VT_BSTR);
  V_ARRAY(&value) = SafeArrayCreateVector(VT_BSTR, 0, elements);
  return value;
}

// As Windows 8 and later do: no byte of the old contents survives.
TEST_F(Variant, InitZeroesTheWholeValue) {
  // A non-zero fill first, so that the byte count below can only reach sizeof value if VariantInit
  // wrote every byte, padding included.
  VARIANT value;
  std::memset(&value, 0xCD, sizeof value);
  VariantInit(&value);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  EXPECT_EQ(std::count(bytes, bytes + sizeof value, 0), static_cast<std::ptrdiff_t>(sizeof value));
}

TEST_F(Variant, ClearReleasesWhatTheValueOwns) {
  VARIANT text = bstrVariantOf(u"x");
  VARIANT array = arrayVariant(2);
  // Each builder above made exactly one string or array, so both clears below have something to
  // free.
  EXPECT_EQ(newBstrs(), 1);
  EXPECT_EQ(newArrays(), 1);
  EXPECT_EQ(VariantClear(&text), S_OK);
  EXPECT_EQ(VariantClear(&array), S_OK);
  EXPECT_EQ(V_VT(&text), VT_EMPTY);
  EXPECT_EQ(V_VT(&array), VT_EMPTY);

  CountedUnknown object;
  // This AddRef is the one reference the VARIANT holds. extraReferences() reaching 0 after the
  // clear shows the clear released exactly that one.
  object.AddRef();  // the reference the VARIANT owns
  VARIANT unknown = unknownVariant(&object);
  EXPECT_EQ(VariantClear(&unknown), S_OK);
  EXPECT_EQ(object.extraReferences(), 0u);

  // A VT_UNKNOWN holding null must still clear with S_OK.
  VARIANT nullUnknown = unknownVariant(nullptr);
  EXPECT_EQ(VariantClear(&nullUnknown), S_OK);
}

// A VT_BYREF value points into the caller's storage, so clearing it only empties the tag. The
// string stays counted and the object gains or loses no reference.
TEST_F(Variant, ClearLeavesReferencedValuesAlone) {
  BSTR text = SysAllocString(u"kept");
  CountedUnknown object;
  IUnknown* objectPointer = &object;
  VARIANT byBstr = variantOf(VT_BYREF | VT_BSTR);
  V_BSTRREF(&byBstr) = &text;
  VARIANT byUnknown = variantOf(VT_BYREF | VT_UNKNOWN);
  byUnknown.ppunkVal = &objectPointer;
  EXPECT_EQ(VariantClear(&byBstr), S_OK);
  EXPECT_EQ(VariantClear(&byUnknown), S_OK);
  EXPECT_EQ(V_VT(&byBstr), VT_EMPTY);
  EXPECT_EQ(newBstrs(), 1);
  EXPECT_EQ(object.extraReferences(), 0u);
  // The string is still the test's own after the clear, so the test frees it itself.
  SysFreeString(text);
}

TEST_F(Variant, ClearRefusesInvalidTypesAndKeepsThem) {
  const VARTYPE invalid[] = {15,
                             VT_VOID,
                             VT_HRESULT,
                             VT_PTR,
                             VT_LPWSTR,
                             VT_RECORD,
                             0x0FFF,
                             VT_VECTOR | VT_I4,
                             VT_RESERVED | VT_I4,
                             VT_BYREF | VT_EMPTY,
                             VT_BYREF | VT_NULL,
                             VT_ARRAY | VT_EMPTY,
                             VT_ARRAY | VT_NULL,
                             VT_ILLEGAL};
  for (VARTYPE type : invalid) {
    // The trace names the failing vt when one entry of the list goes wrong.
    SCOPED_TRACE(testing::Message() << "vt " << type);
    VARIANT value = variantOf(type);
    EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE);
    // A refused clear leaves the tag as it was rather than emptying it.
    EXPECT_EQ(V_VT(&value), type);
  }
  const VARTYPE valid[] = {VT_EMPTY, VT_NULL,          VT_I4, VT_DECIMAL,
                           VT_UINT,  VT_BYREF | VT_I4, VT_I1, VT_ARRAY | VT_I4};
  for (VARTYPE type : valid) {
    SCOPED_TRACE(testing::Message() << "vt " << type);
    VARIANT value = variantOf(type);
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(V_VT(&value), VT_EMPTY);
  }
}

// The clear reports the lock, yet still empties the VARIANT without destroying the array. The test
// keeps `held` so it can unlock and destroy the array itself.
TEST_F(Variant, ClearOfALockedArrayReportsItButEmptiesTheValue) {
  VARIANT array = arrayVariant(1);
  SAFEARRAY* held = V_ARRAY(&array);
  ASSERT_EQ(SafeArrayLock(held), S_OK);
  EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(V_VT(&array), VT_EMPTY);
  // Still counted, so the locked array was not freed.
  EXPECT_EQ(newArrays(), 1);
  ASSERT_EQ(SafeArrayUnlock(held), S_OK);
  EXPECT_EQ(SafeArrayDestroy(held), S_OK);
}

// Copying an owned value makes a second owner: a fresh string, a fresh array, or one more
// reference on the same object.
TEST_F(Variant, CopyDuplicatesOwnedValues) {
  VARIANT source = bstrVariantOf(u"text");
  VARIANT copy = variantOf(VT_EMPTY);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_NE(V_BSTR(&copy), V_BSTR(&source));
  EXPECT_EQ(std::u16string(V_BSTR(&copy)), u"text");
  EXPECT_EQ(newBstrs(), 2);
  // The copy is emptied before each reuse, so every case below starts from VT_EMPTY.
  VariantClear(&copy);

  // A VT_BSTR holding a null string copies to a real zero-length string, not to null.
  VARIANT nullText = variantOf(VT_BSTR);
  ASSERT_EQ(VariantCopy(&copy, &nullText), S_OK);
  EXPECT_EQ(V_VT(&copy), VT_BSTR);
  ASSERT_NE(V_BSTR(&copy), nullptr);
  EXPECT_EQ(SysStringLen(V_BSTR(&copy)), 0u);
  VariantClear(&copy);

  VARIANT array = arrayVariant(3);
  ASSERT_EQ(VariantCopy(&copy, &array), S_OK);
  EXPECT_NE(V_ARRAY(&copy), V_ARRAY(&array));
  EXPECT_EQ(newArrays(), 2);
  VariantClear(&copy);
  VariantClear(&array);

  CountedUnknown object;
  VARIANT unknown = unknownVariant(&object);
  ASSERT_EQ(VariantCopy(&copy, &unknown), S_OK);
  EXPECT_EQ(V_UNKNOWN(&copy), &object);
  // The copy shares the object and adds one reference, which clearing the copy gives back.
  EXPECT_EQ(object.extraReferences(), 1u);
  VariantClear(&copy);
  EXPECT_EQ(object.extraReferences(), 0u);
  VariantClear(&source);
}

// A by-reference copy shares the pointer, so both VARIANTs reach the same LONG and nothing new is
// allocated.
TEST_F(Variant, CopyOfAReferenceCopiesThePointer) {
  LONG number = 5;
  VARIANT source = variantOf(VT_BYREF | VT_I4);
  V_I4REF(&source) = &number;
  VARIANT copy = variantOf(VT_EMPTY);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(V_VT(&copy), VT_BYREF | VT_I4);
  EXPECT_EQ(V_I4REF(&copy), &number);
}

TEST_F(Variant, CopyClearsTheDestinationFirst) {
  VARIANT destination = bstrVariantOf(u"old");
  CountedUnknown object;
  // This AddRef is given back when the copy at the second VariantCopy clears heldObject.
  object.AddRef();
  VARIANT heldObject = unknownVariant(&object);
  VARIANT source = variantOf(VT_I4);
  V_I4(&source) = 7;
  ASSERT_EQ(VariantCopy(&destination, &source), S_OK);
  ASSERT_EQ(VariantCopy(&heldObject, &source), S_OK);
  EXPECT_EQ(V_VT(&destination), VT_I4);
  EXPECT_EQ(V_I4(&destination), 7);
  // Zero, because the copy freed the "old" string before writing the number.
  EXPECT_EQ(newBstrs(), 0);
  EXPECT_EQ(object.extraReferences(), 0u);
}

TEST_F(Variant, CopyOntoItselfChangesNothing) {
  VARIANT value = bstrVariantOf(u"same");
  const BSTR text = V_BSTR(&value);
  // Copying a value onto itself keeps the same string and allocates none.
  EXPECT_EQ(VariantCopy(&value, &value), S_OK);
  EXPECT_EQ(V_BSTR(&value), text);
  EXPECT_EQ(newBstrs(), 1);
  VariantClear(&value);
}

TEST_F(Variant, CopyRefusesInvalidTypesOnEitherSide) {
  VARIANT destination = bstrVariantOf(u"kept");
  VARIANT invalid = variantOf(VT_VOID);
  // An invalid source is refused before the destination is cleared, so the destination keeps its
  // string.
  EXPECT_EQ(VariantCopy(&destination, &invalid), DISP_E_BADVARTYPE);
  EXPECT_EQ(V_VT(&destination), VT_BSTR) << "the destination is untouched";
  // The destination's type is checked too, and the invalid value keeps its tag.
  EXPECT_EQ(VariantCopy(&invalid, &destination), DISP_E_BADVARTYPE);
  EXPECT_EQ(V_VT(&invalid), VT_VOID);
  VariantClear(&destination);
}

}  // namespace
