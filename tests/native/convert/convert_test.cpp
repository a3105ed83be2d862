/*
 * Runs the converters for the conversion suites with standard error captured, and owns the
 * automation values a test makes or receives. toJava and toVariant put each converter call inside
 * captureStderr, so every result carries whatever the call printed. keep records each VARIANT and
 * SAFEARRAY so that TearDown can clear or destroy it before NativeTest's own teardown runs.
 * createSafeArray turns a list of dimensions into bounds and copies raw bytes into the new array's
 * data block, and elementOf reads such blocks back as doubles.
 */
#include "convert_test.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "stderr_capture.h"

namespace vardelon::testing {

// The array is not passed to keep here, so whoever builds this VARIANT decides how the array is
// later freed.
VARIANT arrayVariant(VARTYPE tag, SAFEARRAY* array) {
  VARIANT value = variantOf(tag);
  V_ARRAY(&value) = array;
  return value;
}

namespace {

template <typename Stored>
double storedAt(const void* block, std::size_t index) {
  Stored element;
  // memcpy reads the element without relying on the block's alignment; index 2 of a SHORT block
  // reads bytes 4 and 5.
  std::memcpy(&element, static_cast<const std::byte*>(block) + index * sizeof element,
              sizeof element);
  return element;
}

}  // namespace

double elementOf(VARTYPE elementType, const void* block, std::size_t index) {
  switch (elementType) {
    case VT_I1:
      return storedAt<signed char>(block, index);
    case VT_I2:
      return storedAt<SHORT>(block, index);
    case VT_I4:
      return storedAt<LONG>(block, index);
    case VT_R4:
      return storedAt<FLOAT>(block, index);
    case VT_R8:
      return storedAt<DOUBLE>(block, index);
    case VT_BOOL:
      return storedAt<VARIANT_BOOL>(block, index);
    default:
      ADD_FAILURE() << "no element type " << elementType;
      return 0;
  }
}

void ConvertTest::TearDown() {
  // The HRESULTs are checked as non-negative, and a SafeArrayDestroy failure is reported with the
  // hint that the array was left locked.
  for (VARIANT& value : variants_) EXPECT_GE(VariantClear(&value), 0);
  for (SAFEARRAY* array : arrays_) EXPECT_GE(SafeArrayDestroy(array), 0) << "still locked?";
  NativeTest::TearDown();
}

ConvertTest::JavaResult ConvertTest::toJava(const VARIANT& value) {
  JavaResult result{};
  // The value is written through the captured reference while stderr is redirected.
  result.diagnostics = captureStderr([&] { result.value = variantToJava(env(), value); });
  return result;
}

ConvertTest::VariantResult ConvertTest::toVariant(jobject value) {
  VariantResult result{};
  result.diagnostics = captureStderr([&] {
    std::optional<unique_variant> built = javaToVariant(env(), value);
    result.built = built.has_value();
    // A value that could not be built shows as VT_EMPTY, as a refused one does.
    result.value = keep(built ? built->release() : VARIANT{});
  });
  return result;
}

SAFEARRAY* ConvertTest::keep(SAFEARRAY* array) {
  arrays_.push_back(array);
  return array;
}

VARIANT ConvertTest::keep(VARIANT value) {
  variants_.push_back(value);
  return value;
}

SAFEARRAY* ConvertTest::createSafeArray(VARTYPE elementType,
                                        const std::vector<Dimension>& dimensions, const void* block,
                                        std::size_t bytes) {
  std::vector<SAFEARRAYBOUND> bounds;
  for (const Dimension& dimension : dimensions)
    bounds.push_back({dimension.count, dimension.lower});
  SAFEARRAY* array = SafeArrayCreate(elementType, static_cast<UINT>(bounds.size()), bounds.data());
  if (array == nullptr) {
    ADD_FAILURE() << "SafeArrayCreate failed";
    return nullptr;
  }
  // The capacity is the element size times every count, in 64 bits; a VT_R8 array of 2 x 3 holds 8
  // * 6 = 48 bytes.
  std::uint64_t capacity = SafeArrayGetElemsize(array);
  for (const Dimension& dimension : dimensions) capacity *= dimension.count;
  EXPECT_LE(bytes, capacity) << "more data than the array holds";
  if (bytes > 0) {
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    // The copy is capped at the capacity, so a block that is too large fails the check above
    // without writing past the data.
    std::memcpy(data, block, std::min<std::uint64_t>(bytes, capacity));
    // Unlocking here brings the lock count back down, so the array can be destroyed in TearDown.
    SafeArrayUnaccessData(array);
  }
  return keep(array);
}

}  // namespace vardelon::testing
