/*
 * Tests javaToVariant and the matrix builders through the ConvertTest fixture. They check the
 * order in which classes are tried, and how null, wrapper objects, Strings and primitive arrays of
 * one or two dimensions become VT_NULL, scalars, BSTRs and SAFEARRAY matrices laid out row by row.
 * Other cases check that unrecognized values, ragged or oversized matrices, a builder that cannot
 * create an array and failing JNI calls all give VT_EMPTY, with either one diagnostic line or a
 * pending Java error. InstanceTests and JniFailure replace entries of the JNI function table while
 * they live, so a test can record calls or make them fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert_test.h"
#include "jni_interposer.h"

namespace vardelon::testing {
namespace {

// A conversion made while a JNI function fails, and the Java exception it
// left pending.
struct FailedResult {
  VARIANT value;
  std::string diagnostics;
  std::string exception;
  int calls;  // of the failing function, the failed one included
};

class JavaToVariantTest : public ConvertTest {
 protected:
  // Converts `value` while the JNI function in `Slot` fails after
  // `succeeding` calls, and takes the Java exception that is left pending.
  template <auto Slot>
  FailedResult toVariantFailing(int succeeding, jobject value) {
    // Value-initialised so the exception stays empty until it is taken below.
    FailedResult failed{};
    {
      // The failure lives only for the conversion; takeException runs after this scope ends.
      const JniFailure<Slot> failure(succeeding);
      const VariantResult result = toVariant(value);
      // result.value is already kept by toVariant, so this copy owns nothing and the fixture still
      // clears it.
      failed = {result.value, result.diagnostics, "", failure.calls()};
    }
    failed.exception = takeException(env());
    return failed;
  }
};

// The scalar of a VARIANT of one of the six element types, as a number.
double scalarOf(const VARIANT& value) {
  switch (V_VT(&value)) {
    case VT_I1:
      // V_I1 reads a plain char, whose signedness depends on the platform; the cast makes a stored
      // -1 read as -1 rather than 255.
      return static_cast<signed char>(V_I1(&value));
    case VT_I2:
      return V_I2(&value);
    case VT_I4:
      return V_I4(&value);
    case VT_R4:
      return V_R4(&value);
    case VT_R8:
      return V_R8(&value);
    case VT_BOOL:
      // This is the raw 16-bit VARIANT_BOOL, so a stored -1 stays -1 and can be told apart from
      // the expected 1.
      return V_BOOL(&value);
    default:
      ADD_FAILURE() << "not a scalar: " << V_VT(&value);
      return 0;
  }
}

// Records, by name, the class of every instance test while it lives.
class InstanceTests {
 public:
  // names_ is static because the replacement is a plain function with no object; clearing it here
  // makes each instance record only its own tests.
  InstanceTests() : interposer_([](JNINativeInterface_& table) { table.IsInstanceOf = &record; }) {
    names_.clear();
  }

  const std::vector<std::string>& names() const { return names_; }

 private:
  // The class name is fetched through the original table, so these lookups are not recorded
  // themselves; the real IsInstanceOf then gives the answer, so the conversion goes on unchanged.
  static jboolean JNICALL record(JNIEnv* env, jobject value, jclass type) {
    const JNINativeInterface_& jni = JniInterposer::original();
    jmethodID getName = jni.GetMethodID(env, jni.FindClass(env, "java/lang/Class"), "getName",
                                        "()Ljava/lang/String;");
    const auto name = static_cast<jstring>(jni.CallObjectMethod(env, type, getName));
    const char* chars = jni.GetStringUTFChars(env, name, nullptr);
    names_.emplace_back(chars);
    jni.ReleaseStringUTFChars(env, name, chars);
    return jni.IsInstanceOf(env, value, type);
  }

  static inline std::vector<std::string> names_;
  JniInterposer interposer_;
};

struct RecognitionCase {
  int line;
  jobject value;
  // How many instance tests the conversion should make, which is a prefix of the expected order.
  std::size_t tests;
};

TEST_F(JavaToVariantTest, TriesTheClassesInTheirOrderUntilOneMatches) {
  JNIEnv* env = this->env();
  // Each wrapper is followed by its one- and two-dimensional primitive arrays, and String comes
  // last.
  const std::vector<std::string> order{
      "java.lang.Double",  "[D", "[[D", "java.lang.Float",   "[F", "[[F",
      "java.lang.Byte",    "[B", "[[B", "java.lang.Short",   "[S", "[[S",
      "java.lang.Integer", "[I", "[[I", "java.lang.Boolean", "[Z", "[[Z",
      "java.lang.String"};
  // The counts follow the order: a byte row is test 8, after Double's three, Float's three and
  // Byte. A Long goes through all 19 tests, matches none, and is refused.
  const RecognitionCase cases[] = {
      {__LINE__, newObject(env, "java/lang/Double", "(D)V", 1.0), 1},
      {__LINE__, javaRow<jdouble>(env, {1}), 2},
      {__LINE__, javaMatrix<jdouble>(env, {{1}}), 3},
      {__LINE__, newObject(env, "java/lang/Float", "(F)V", 1.0f), 4},
      {__LINE__, javaRow<jbyte>(env, {1}), 8},
      {__LINE__, newObject(env, "java/lang/Short", "(S)V", 1), 10},
      {__LINE__, javaMatrix<jint>(env, {{1}}), 15},
      {__LINE__, newObject(env, "java/lang/Boolean", "(Z)V", JNI_TRUE), 16},
      {__LINE__, javaMatrix<jboolean>(env, {{true}}), 18},
      {__LINE__, newString(env, u"x"), 19},
      {__LINE__, newObject(env, "java/lang/Long", "(J)V", jlong{1}), 19},
  };
  for (const RecognitionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    std::vector<std::string> names;
    {
      const InstanceTests tests;
      toVariant(c.value);
      names = tests.names();
    }
    // Comparing exact prefixes also shows that the tests stop at the first class that matches.
    EXPECT_EQ(names, std::vector<std::string>(order.begin(), order.begin() + c.tests));
  }
}

TEST_F(JavaToVariantTest, NullBecomesVtNullSilently) {
  const VariantResult result = toVariant(nullptr);
  EXPECT_EQ(V_VT(&result.value), VT_NULL);
  EXPECT_EQ(result.diagnostics, "");
}

struct ScalarCase {
  int line;
  jobject value;
  VARTYPE tag;
  double expected;
};

// The cases include the edges of each range (INT32_MIN, -128, 32767) and values that are not exact
// in binary.
TEST_F(JavaToVariantTest, WrappersBecomeScalarsOfTheSameValue) {
  JNIEnv* env = this->env();
  const ScalarCase cases[] = {
      {__LINE__, newObject(env, "java/lang/Integer", "(I)V", 42), VT_I4, 42},
      {__LINE__, newObject(env, "java/lang/Integer", "(I)V", INT32_MIN), VT_I4, INT32_MIN},
      {__LINE__, newObject(env, "java/lang/Short", "(S)V", -2), VT_I2, -2},
      {__LINE__, newObject(env, "java/lang/Short", "(S)V", 32767), VT_I2, 32767},
      {__LINE__, newObject(env, "java/lang/Byte", "(B)V", -1), VT_I1, -1},
      {__LINE__, newObject(env, "java/lang/Byte", "(B)V", -128), VT_I1, -128},
      {__LINE__, newObject(env, "java/lang/Float", "(F)V", 0.5f), VT_R4, 0.5},
      {__LINE__, newObject(env, "java/lang/Float", "(F)V", 0.1f), VT_R4, 0.1f},
      {__LINE__, newObject(env, "java/lang/Double", "(D)V", 2.25), VT_R8, 2.25},
      {__LINE__, newObject(env, "java/lang/Double", "(D)V", 0.1), VT_R8, 0.1},
      {__LINE__, newObject(env, "java/lang/Boolean", "(Z)V", JNI_TRUE), VT_BOOL, 1},  // not -1
      {__LINE__, newObject(env, "java/lang/Boolean", "(Z)V", JNI_FALSE), VT_BOOL, 0},
  };
  for (const ScalarCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    const VariantResult result = toVariant(c.value);
    EXPECT_EQ(result.diagnostics, "");
    ASSERT_EQ(V_VT(&result.value), c.tag);
    // The 0.1f case expects the float widened to double, which differs from the double 0.1 in the
    // case after it.
    EXPECT_EQ(scalarOf(result.value), c.expected);
  }
}

struct TextCase {
  int line;
  std::u16string value;
  std::u16string expected;
};

// A String value keeps every character: a BSTR holds U+0000 as any other.
TEST_F(JavaToVariantTest, StringsBecomeBstrsOfEveryCharacter) {
  using namespace std::string_literals;
  // The s suffix builds std::u16string with the embedded U+0000 kept; a bare literal would end at
  // the null.
  const TextCase cases[] = {
      {__LINE__, u"abc", u"abc"},
      {__LINE__, u"", u""},
      {__LINE__, u"a\0b"s, u"a\0b"s},
      {__LINE__, u"\0"s, u"\0"s},
      {__LINE__, u"\U0001F600!", u"\U0001F600!"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    const VariantResult result = toVariant(newString(env(), c.value));
    EXPECT_EQ(result.diagnostics, "");
    ASSERT_EQ(V_VT(&result.value), VT_BSTR);
    const BSTR text = V_BSTR(&result.value);
    ASSERT_NE(text, nullptr) << "an empty string is an empty BSTR, not a null one";
    // The length comes from SysStringLen and not from a terminator, so embedded U+0000 characters
    // are compared too.
    EXPECT_EQ(std::u16string(text, SysStringLen(text)), c.expected);
  }
}

struct MatrixCase {
  int line;
  jobject value;
  VARTYPE tag;
  ULONG rows;
  ULONG columns;
  std::vector<double> block;  // VT_BOOL elements as their 16-bit values
};

// Checks the shape of a matrix, its element size and its data block.
void expectMatrix(const MatrixCase& c, const VARIANT& value) {
  ASSERT_EQ(V_VT(&value), c.tag);
  SAFEARRAY* array = V_ARRAY(&value);
  ASSERT_EQ(SafeArrayGetDim(array), 2u);
  // Removing VT_ARRAY (0x2000) from the tag leaves the element type: 0x2005 gives 5, which is
  // VT_R8.
  const VARTYPE elementType = c.tag & ~VT_ARRAY;
  VARTYPE stored = VT_EMPTY;
  SafeArrayGetVartype(array, &stored);
  EXPECT_EQ(stored, elementType);
  for (UINT dimension : {1u, 2u}) {
    LONG lower = -1;
    SafeArrayGetLBound(array, dimension, &lower);
    EXPECT_EQ(lower, 0) << "dimension " << dimension;
  }
  LONG lastRow = 0;
  LONG lastColumn = 0;
  SafeArrayGetUBound(array, 1, &lastRow);
  SafeArrayGetUBound(array, 2, &lastColumn);
  // For an empty dimension the upper bound is lower - 1 = -1, so the count of 0 still checks out.
  EXPECT_EQ(lastRow + 1, static_cast<LONG>(c.rows));
  EXPECT_EQ(lastColumn + 1, static_cast<LONG>(c.columns));
  // A lock left by the converter would make TearDown's SafeArrayDestroy fail.
  EXPECT_EQ(array->cLocks, 0u) << "left locked";
  std::vector<double> block;
  // The elements are read straight from pvData in storage order, and the size_t product keeps rows
  // * columns from overflowing ULONG.
  for (std::size_t i = 0; i < std::size_t{c.rows} * c.columns; ++i) {
    block.push_back(elementOf(elementType, array->pvData, i));
  }
  EXPECT_EQ(block, c.block);
}

TEST_F(JavaToVariantTest, ArraysBecomeMatricesWrittenInRowOrder) {
  JNIEnv* env = this->env();
  // A one-dimensional array becomes 1 x n, and an empty one becomes 0 x 0. A matrix takes its
  // column count from row 0 and pads shorter rows with zeros, so {{1,2,3},{4}} gives 1,2,3,4,0,0.
  // True is stored as 1.
  const MatrixCase cases[] = {
      {__LINE__, javaRow<jdouble>(env, {1.5, 2.5, 3.5}), 0x2005, 1, 3, {1.5, 2.5, 3.5}},
      {__LINE__, javaRow<jint>(env, {}), 0x2003, 0, 0, {}},
      {__LINE__, javaRow<jfloat>(env, {0.1f, -0.5f}), 0x2004, 1, 2, {0.1f, -0.5}},
      {__LINE__, javaRow<jbyte>(env, {-1, 127, -128}), 0x2010, 1, 3, {-1, 127, -128}},
      {__LINE__, javaRow<jshort>(env, {-32768}), 0x2002, 1, 1, {-32768}},
      {__LINE__, javaRow<jboolean>(env, {true, false, true}), 0x200B, 1, 3, {1, 0, 1}},
      {__LINE__,
       javaMatrix<jdouble>(env, {{1, 2, 3}, {4, 5, 6}}),
       0x2005,
       2,
       3,
       {1, 2, 3, 4, 5, 6}},
      {__LINE__,
       javaMatrix<jdouble>(env, {{1, 2}, {3, 4}, {5, 6}}),
       0x2005,
       3,
       2,
       {1, 2, 3, 4, 5, 6}},
      {__LINE__, javaMatrix<jint>(env, {{1, 2, 3}, {4}}), 0x2003, 2, 3, {1, 2, 3, 4, 0, 0}},
      {__LINE__, javaMatrix<jint>(env, {}), 0x2003, 0, 0, {}},
      {__LINE__, javaMatrix<jint>(env, {{}, {}}), 0x2003, 2, 0, {}},
      {__LINE__,
       javaMatrix<jboolean>(env, {{true, false}, {false, true}}),
       0x200B,
       2,
       2,
       {1, 0, 0, 1}},
      {__LINE__,
       javaMatrix<jboolean>(env, {{true, true, true}, {true}}),
       0x200B,
       2,
       3,
       {1, 1, 1, 1, 0, 0}},
      {__LINE__, javaMatrix<jbyte>(env, {{-128}, {127}}), 0x2010, 2, 1, {-128, 127}},
      {__LINE__, javaMatrix<jshort>(env, {{1, -1}}), 0x2002, 1, 2, {1, -1}},
      {__LINE__, javaMatrix<jfloat>(env, {{0.25f}, {}}), 0x2004, 2, 1, {0.25, 0}},
      // Null rows count as empty ones.
      {__LINE__, newObjectArray(env, "[I", {nullptr, nullptr}), 0x2003, 2, 0, {}},
      {__LINE__,
       newObjectArray(env, "[I", {javaRow<jint>(env, {1, 2}), nullptr, javaRow<jint>(env, {3})}),
       0x2003,
       3,
       2,
       {1, 2, 0, 0, 3, 0}},
      {__LINE__,
       newObjectArray(env, "[Z", {nullptr, javaRow<jboolean>(env, {})}),
       0x200B,
       2,
       0,
       {}},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    const VariantResult result = toVariant(c.value);
    EXPECT_EQ(result.diagnostics, "");
    expectMatrix(c, result.value);
  }
}

struct RefusedCase {
  int line;
  jobject value;
  std::string diagnostic;
};

TEST_F(JavaToVariantTest, RefusesOtherValuesWithOneLineAndVtEmpty) {
  JNIEnv* env = this->env();
  const jobject aDouble = newObject(env, "java/lang/Double", "(D)V", 1.0);
  // Every class that is not recognized gets this same line, newline included.
  const char* unrecognized = "Unrecognized Java object class\n";
  // Long, Character and Object, arrays of char or long, arrays of objects and three-dimensional
  // arrays are all refused. A row longer than row 0 is refused with both lengths named, and a null
  // row 0 counts as 0 elements.
  const RefusedCase cases[] = {
      {__LINE__, newObject(env, "java/lang/Long", "(J)V", jlong{5}), unrecognized},
      {__LINE__, newObject(env, "java/lang/Character", "(C)V", jchar{'x'}), unrecognized},
      {__LINE__, newObject(env, "java/lang/Object", "()V"), unrecognized},
      {__LINE__, env->NewCharArray(2), unrecognized},
      {__LINE__, env->NewLongArray(2), unrecognized},
      {__LINE__, newObjectArray(env, "java/lang/Double", {aDouble}), unrecognized},
      {__LINE__, newObjectArray(env, "java/lang/Double", {}), unrecognized},
      {__LINE__, newObjectArray(env, "java/lang/String", {newString(env, u"a")}), unrecognized},
      {__LINE__, newObjectArray(env, "[[D", {javaMatrix<jdouble>(env, {{1}})}), unrecognized},
      {__LINE__, newObjectArray(env, "[[I", {}), unrecognized},
      // A row longer than row 0 has no room in the matrix.
      {__LINE__, javaMatrix<jint>(env, {{1}, {2, 3}}),
       "Row 1 of a Java matrix has 2 elements, more than the 1 of row 0\n"},
      {__LINE__, javaMatrix<jboolean>(env, {{true}, {true}, {false, true, false}}),
       "Row 2 of a Java matrix has 3 elements, more than the 1 of row 0\n"},
      {__LINE__, javaMatrix<jdouble>(env, {{}, {1.0}}),
       "Row 1 of a Java matrix has 1 elements, more than the 0 of row 0\n"},
      {__LINE__, newObjectArray(env, "[B", {nullptr, javaRow<jbyte>(env, {1})}),
       "Row 1 of a Java matrix has 1 elements, more than the 0 of row 0\n"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    // The live count is taken per case, so a matrix that was begun and then refused must already
    // be destroyed.
    const LONG liveArrays = AutomationLiveSafeArrayCount();
    const VariantResult result = toVariant(c.value);
    EXPECT_EQ(V_VT(&result.value), VT_EMPTY);
    EXPECT_EQ(result.diagnostics, c.diagnostic);
    EXPECT_EQ(AutomationLiveSafeArrayCount(), liveArrays) << "a half-built matrix was kept";
  }
}

// 65536 rows of row 0's 65536 doubles need a 32 GiB data block.
TEST_F(JavaToVariantTest, RefusesAMatrixNoDataBlockCanHold) {
  JNIEnv* env = this->env();
  // Only row 0 is allocated; the other 65535 rows are null, so the Java side stays small while the
  // shape is 65536 x 65536, or 2^35 bytes of doubles.
  jobjectArray rows = newObjectArray(env, "[D", std::vector<jobject>(65536, nullptr));
  env->SetObjectArrayElement(rows, 0, javaRow<jdouble>(env, std::vector<jdouble>(65536)));
  const VariantResult result = toVariant(rows);
  EXPECT_EQ(V_VT(&result.value), VT_EMPTY);
  EXPECT_EQ(result.diagnostics, "Cannot create an OLE array of 65536 x 65536 elements\n");
}

TEST_F(JavaToVariantTest, NewMatricesHaveTheShapeOfTheJavaArrayAndHoldZeros) {
  JNIEnv* env = this->env();
  const jarray three = javaRow<jint>(env, {1, 2, 3});
  const jarray none = javaRow<jint>(env, {});
  const jobjectArray threeByTwo = javaMatrix<jint>(env, {{1, 2}, {3, 4}, {5, 6}});
  const jobjectArray firstRowNull = newObjectArray(env, "[I", {nullptr, three});
  const jobjectArray noRows = javaMatrix<jint>(env, {});
  struct Made {
    int line;
    VARIANT value;
    MatrixCase expected;
  };
  // The builders take the shape from the Java array and the element type from the argument, and
  // fill with zeros. A null row 0 gives 0 columns even when row 1 has three elements.
  const Made cases[] = {
      {__LINE__, newRowMatrix(env, three, VT_R8), {0, three, 0x2005, 1, 3, {0, 0, 0}}},
      {__LINE__, newRowMatrix(env, none, VT_I4), {0, none, 0x2003, 0, 0, {}}},
      {__LINE__,
       newMatrix(env, threeByTwo, VT_I2),
       {0, threeByTwo, 0x2002, 3, 2, {0, 0, 0, 0, 0, 0}}},
      {__LINE__, newMatrix(env, firstRowNull, VT_BOOL), {0, firstRowNull, 0x200B, 2, 0, {}}},
      {__LINE__, newMatrix(env, noRows, VT_I1), {0, noRows, 0x2010, 0, 0, {}}},
  };
  for (const Made& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    // These matrices come straight from the builders and not through toVariant, so keep hands them
    // to the fixture to clear.
    expectMatrix(c.expected, keep(c.value));
  }
}

TEST_F(JavaToVariantTest, GivesVtEmptyWhenTheLayerCannotCreateTheMatrix) {
  VARIANT made;
  const std::string diagnostics = captureStderr([&] {
    // VT_EMPTY as the element type leaves the layer unable to create the array; the diagnostic
    // still reports the 1 x 3 shape taken from the Java row.
    made = newRowMatrix(env(), javaRow<jint>(env(), {1, 2, 3}), VT_EMPTY);
  });
  EXPECT_EQ(V_VT(&made), VT_EMPTY);
  // Clearing returns S_OK, which shows that nothing was left to free in made.
  EXPECT_EQ(VariantClear(&made), S_OK);
  EXPECT_EQ(diagnostics, "Cannot create an OLE array of 1 x 3 elements\n");
}

struct JniFailureCase {
  int line;
  FailedResult result;
  int calls;  // none after the failed one
};

TEST_F(JavaToVariantTest, GivesVtEmptyWithTheJavaErrorPendingWhenTheJvmCannotAllocate) {
  JNIEnv* env = this->env();
  const jobject aString = newString(env, u"abc");
  const jobject rows = javaMatrix<jint>(env, {{1, 2}, {3, 4}});
  // Taken before the cases, because building the cases runs the conversions.
  const LONG liveArrays = AutomationLiveSafeArrayCount();
  // Each count is succeeding + 1, so no call follows the failed one. For the matrix with
  // succeeding 2, row 0 is measured, row 0 is copied, and the third call (row 1) fails.
  const JniFailureCase cases[] = {
      {__LINE__, toVariantFailing<&JNINativeInterface_::GetStringChars>(0, aString), 1},
      // Row 0 as newMatrix measures it, then row 1 as it is copied.
      {__LINE__, toVariantFailing<&JNINativeInterface_::GetObjectArrayElement>(0, rows), 1},
      {__LINE__, toVariantFailing<&JNINativeInterface_::GetObjectArrayElement>(2, rows), 3},
  };
  for (const JniFailureCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    EXPECT_EQ(V_VT(&c.result.value), VT_EMPTY);
    EXPECT_EQ(c.result.diagnostics, "");
    EXPECT_EQ(c.result.exception, "java.lang.OutOfMemoryError");
    EXPECT_EQ(c.result.calls, c.calls);
  }
  // None of the three failures leaves a SAFEARRAY live.
  EXPECT_EQ(AutomationLiveSafeArrayCount(), liveArrays) << "a half-built matrix was kept";
}

}  // namespace
}  // namespace vardelon::testing
