// The text form of values in a recording: each type written so that it reads
// back as the same type and value.
#include <cstring>
#include <limits>
#include <string>

#include "native_test.h"
#include "platform/holders.h"
#include "value_text/value_writer.h"

namespace vardelon::testing {
namespace {

// Runs appendValue on an empty string, so the result is exactly the text for one value.
std::string written(const VARIANT& value) {
  std::string out;
  value_text::appendValue(out, value);
  return out;
}

template <typename Member>
VARIANT scalarOf(VARTYPE type, Member member) {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = type;
  // Every union member starts at the same address, so copying to V_R8's address places a value of
  // any type where its own accessor reads it, as long as Member is no larger than the union.
  std::memcpy(&V_R8(&value), &member, sizeof member);
  return value;
}

TEST(ValueWriter, ScalarsCarryTheirType) {
  struct Case {
    int line;
    VARIANT value;
    std::string text;
  };
  const Case cases[] = {
      {__LINE__, scalarOf(VT_I1, static_cast<signed char>(-7)), "byte:-7"},
      {__LINE__, scalarOf(VT_I2, static_cast<SHORT>(300)), "short:300"},
      {__LINE__, scalarOf(VT_I4, static_cast<LONG>(-70000)), "int:-70000"},
      {__LINE__, scalarOf(VT_R4, 0.1F), "float:0.1"},
      {__LINE__, scalarOf(VT_R8, 0.1), "double:0.1"},
      {__LINE__, scalarOf(VT_R8, 3.0), "double:3"},
      {__LINE__, scalarOf(VT_R8, std::numeric_limits<double>::infinity()), "double:inf"},
      {__LINE__, scalarOf(VT_BOOL, VARIANT_TRUE), "boolean:true"},
      {__LINE__, scalarOf(VT_BOOL, VARIANT_FALSE), "boolean:false"},
      {__LINE__, scalarOf(VT_EMPTY, 0), "empty"},
      {__LINE__, scalarOf(VT_NULL, 0), "null"},
      {__LINE__, scalarOf(VT_CY, 0), "unsupported:0x0006"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(written(row.value), row.text);
  }
}

TEST(ValueWriter, TextEscapesWhatIsNotPrintableAscii) {
  unique_variant value;
  V_VT(value.get()) = VT_BSTR;
  V_BSTR(value.get()) = SysAllocString(OLESTR("a \"b\" \\ \t\n\r caf\u00e9 \xd834"));
  EXPECT_EQ(written(*value), R"("a \"b\" \\ \t\n\r caf\u00e9 \ud834")");
  V_BSTR(value.get())[0] = 0;
  EXPECT_EQ(written(*value).substr(0, 8), R"("\u0000 )");
}

// A matrix of int with `rows` x `columns` elements 1, 2, 3, ... in the
// layout the library reads: element [i][j] at i * columns + j.
unique_variant intMatrix(ULONG rows, ULONG columns) {
  // Each bound is an element count and a lower bound, so both dimensions start at 0.
  SAFEARRAYBOUND bounds[2] = {{rows, 0}, {columns, 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
  void* block = nullptr;
  SafeArrayAccessData(array, &block);
  // Fills the block in order: for 2 x 3 the elements are 1 to 6, and row 1 holds 4, 5, 6.
  for (ULONG i = 0; i < rows * columns; ++i) static_cast<LONG*>(block)[i] = LONG(i + 1);
  SafeArrayUnaccessData(array);
  unique_variant value;
  V_VT(value.get()) = VT_ARRAY | VT_I4;
  V_ARRAY(value.get()) = array;
  return value;
}

TEST(ValueWriter, MatricesAreWrittenRowByRow) {
  EXPECT_EQ(written(*intMatrix(2, 3)), "int:[[1, 2, 3], [4, 5, 6]]");
  EXPECT_EQ(written(*intMatrix(1, 1)), "int:[[1]]");
  // A matrix with no rows is an empty outer list, while two rows of no columns still give two
  // empty inner lists.
  EXPECT_EQ(written(*intMatrix(0, 0)), "int:[]");
  EXPECT_EQ(written(*intMatrix(2, 0)), "int:[[], []]");
}

TEST(ValueWriter, VectorsOfValuesAndByReferenceArguments) {
  SAFEARRAYBOUND bound{3, 0};
  // SafeArrayCreate starts each VT_VARIANT element as VT_EMPTY, which is why the third element,
  // never set, is written as "empty".
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  VARIANT* elements = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
  elements[0] = scalarOf(VT_R8, 1.5);
  V_VT(&elements[1]) = VT_BSTR;
  V_BSTR(&elements[1]) = SysAllocString(OLESTR("x"));
  SafeArrayUnaccessData(array);
  unique_variant vector;
  V_VT(vector.get()) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(vector.get()) = array;
  // A vector of variants is written in braces. Each element carries its own form: the double has
  // its type prefix, and the text is only quoted.
  EXPECT_EQ(written(*vector), R"(variant:{double:1.5, "x", empty})");

  VARIANT reference;
  VariantInit(&reference);
  V_VT(&reference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&reference) = vector.get();
  // A by-reference variant is written as the variant it points to.
  EXPECT_EQ(written(reference), R"(variant:{double:1.5, "x", empty})");
  V_VARIANTREF(&reference) = nullptr;
  // A null reference is written as an empty value.
  EXPECT_EQ(written(reference), "empty");
}

}  // namespace
}  // namespace vardelon::testing
