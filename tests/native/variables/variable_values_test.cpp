// variableValues and uvoVariableValues: the vector of numbers each sends,
// and how each answer fills the Object[], slot i from result element i.
#include <climits>
#include <functional>

#include "variables_test.h"

namespace vardelon::testing {
namespace {

// VL pastes a method name onto the JNI export prefix of the VardelonLink class, so
// VL(variableValues) names the native entry point itself; the macro is undefined again at the end
// of the file.
#define VL(method) Java_com_mintova_vardelon_VardelonLink_##method

// One entry per native method under test. The lambda gives both methods one signature, env and
// numbers only, so each test loops over the pair with the same expectations.
struct ValuesTwin {
  const char* method;
  // variableValues is passed instance 4 ahead of the numbers and uvoVariableValues takes no
  // instance; both get nullptr for the Java class argument.
  std::function<jobjectArray(JNIEnv*, jintArray)> call;
  // The server member the fake server is primed to answer for this method.
  ServerMember member;
  std::string sentBefore;       // the call's text up to the vector of numbers
  // Used by the replacement test to choose which by-reference argument the server swaps: 1 for
  // variableValues, after the instance, and 0 for uvoVariableValues.
  std::size_t numbersArgument;  // its position among the arguments
};

// Each sentBefore stops where the tests append the recorded vector, so an expected call reads
// sentBefore plus "BYREF ARRAY I4 [0:n] {...}) result".
const ValuesTwin kTwins[] = {
    {"variableValues",
     [](JNIEnv* e, jintArray numbers) { return VL(variableValues)(e, nullptr, 4, numbers); },
     ServerMember::GetVariableValues, "GetVariableValues METHOD 0x400 (I4 4, ", 1},
    {"uvoVariableValues",
     [](JNIEnv* e, jintArray numbers) { return VL(uvoVariableValues)(e, nullptr, numbers); },
     ServerMember::GetUVOVariableValues, "GetUVOVariableValues METHOD 0x400 (", 0},
};

class VariableValuesTest : public VariablesTest {
 protected:
  // What one call of `twin` gives, element by element.
  std::vector<std::string> values(const ValuesTwin& twin, jintArray numbers, std::string* written) {
    // Set inside the lambda, because captureStderr is handed only the code to run.
    jobjectArray returned = nullptr;
    *written = captureStderr([&] { returned = twin.call(env(), numbers); });
    if (returned != nullptr) {
      // "[Ljava/lang/Object;" is the JNI name of the Object[] class, so this checks the array's
      // type and not only that it exists.
      EXPECT_TRUE(env()->IsInstanceOf(returned, env()->FindClass("[Ljava/lang/Object;")));
    }
    return elementTexts(returned);
  }
};

// Expected once for each slot whose index the returned array lacks. For example, two values for
// three numbers leave slot 2 unread.
constexpr const char* kOutOfRange = "Invoke error 0x8002000b\n";  // DISP_E_BADINDEX
// Expected once per slot when the result holds no usable array, so three times for three numbers.
constexpr const char* kNoArray = "Invoke error 0x80070057\n";     // E_INVALIDARG

// One server answer with what the call must give for the numbers {3, 1, 2}: the text of each of
// the three slots, and everything written to stderr, in order.
struct ValuesCase {
  // The row's __LINE__, shown by SCOPED_TRACE so a failing row can be found.
  int line;
  Answer answer;
  std::vector<std::string> returned;
  std::string written;
};

// Puts the values in a one-dimensional VT_ARRAY | VT_VARIANT array starting at index `lower`. With
// lower 1 the values sit at 1..n, which is how one row leaves slot 0 empty.
OwnedVariant valuesFrom(LONG lower, const std::vector<OwnedVariant>& values) {
  return arrayVariant(VT_ARRAY | VT_VARIANT, variantVector(lower, values));
}

// For the numbers {3, 1, 2}; built anew for each twin, as the answers hold
// arrays.
std::vector<ValuesCase> valuesCases() {
  // How the String "x" reads back as text.
  const std::string x = R"(java.lang.String "x")";
  // One null per number sent.
  const std::vector<std::string> nulls(3, "null");
  // Every slot read fails on its own, so the line is written once per number.
  const std::string noArrayThrice = std::string(kNoArray) + kNoArray + kNoArray;
  return {
      {__LINE__,
       {S_OK, valuesFrom(0, {realVariant(1.5), textVariant(u"x"), boolVariant(VARIANT_TRUE)})},
       {"java.lang.Double 1.5", x, "java.lang.Boolean true"},
       ""},
      // Fewer values than numbers: the missing one is reported.
      {__LINE__,
       {S_OK, valuesFrom(0, {realVariant(1.5), textVariant(u"x")})},
       {"java.lang.Double 1.5", x, "null"},
       kOutOfRange},
      // More values: the extra one is not read.
      {__LINE__,
       {S_OK, valuesFrom(0, {intVariant(1), intVariant(2), intVariant(3), intVariant(4)})},
       {"java.lang.Integer 1", "java.lang.Integer 2", "java.lang.Integer 3"},
       ""},
      // Slot i is element i: an array starting at 1 misses slot 0.
      {__LINE__,
       {S_OK, valuesFrom(1, {intVariant(1), intVariant(2), intVariant(3)})},
       {"null", "java.lang.Integer 1", "java.lang.Integer 2"},
       kOutOfRange},
      // A value the converter refuses leaves its slot null; the others fill.
      {__LINE__,
       {S_OK, valuesFrom(0, {intVariant(1), typedVariant(VT_DATE), intVariant(3)})},
       {"java.lang.Integer 1", "null", "java.lang.Integer 3"},
       "Unknown OLE variant type (7)\n"},
      {__LINE__,
       {S_OK, valuesFrom(0, {typedVariant(VT_NULL), intVariant(2), typedVariant(VT_EMPTY)})},
       {"null", "java.lang.Integer 2", "null"},
       "Unknown OLE variant type (0)\n"},
      {__LINE__,
       {S_OK, valuesFrom(0, {arrayVariant(VT_ARRAY | VT_R8, realMatrix(2, 1, {1, 2})),
                             intVariant(2), intVariant(3)})},
       {"[[D [[1.0], [2.0]]", "java.lang.Integer 2", "java.lang.Integer 3"},
       ""},
      // The call's HRESULT is not examined: what the result holds counts.
      {__LINE__,
       {E_FAIL, valuesFrom(0, {intVariant(1), intVariant(2), intVariant(3)})},
       {"java.lang.Integer 1", "java.lang.Integer 2", "java.lang.Integer 3"},
       ""},
      // A failed call's empty result, and anything but a one-dimensional
      // array of VARIANTs, holds no array: every read fails.
      {__LINE__, {E_FAIL}, nulls, noArrayThrice},
      {__LINE__, {DISP_E_EXCEPTION}, nulls, noArrayThrice},
      {__LINE__, {S_OK, realVariant(2.5)}, nulls, noArrayThrice},
      {__LINE__,
       {S_OK, arrayVariant(VT_ARRAY | VT_I4, intVector(0, {1, 2, 3}))},
       nulls,
       noArrayThrice},
      {__LINE__,
       {S_OK, arrayVariant(VT_ARRAY | VT_VARIANT, zeroMatrix(VT_VARIANT, 1, 3))},
       nulls,
       noArrayThrice},
      {__LINE__, {S_OK, arrayVariant(VT_ARRAY | VT_VARIANT, nullptr)}, nulls, noArrayThrice},
      // A tag that lies about the array's elements.
      {__LINE__,
       {S_OK, arrayVariant(VT_ARRAY | VT_VARIANT, intVector(0, {1, 2, 3}))},
       nulls,
       noArrayThrice},
      {__LINE__,
       {S_OK, arrayVariant(VT_ARRAY | VT_VARIANT, bstrVector(0, {u"a", u"b", u"c"}))},
       nulls,
       noArrayThrice},
  };
}

// For each method and each answer, the server is reset and primed, and {3, 1, 2} is sent. The
// slots, stderr and the one recorded call are compared; the call text shows the numbers kept in
// their given order, three elements from index 0.
TEST_F(VariableValuesTest, EachAnswerFillsTheSlotsAndReportsWhatCannotBeRead) {
  for (const ValuesTwin& twin : kTwins) {
    for (const ValuesCase& row : valuesCases()) {
      SCOPED_TRACE(::testing::Message() << twin.method << ", line " << row.line);
      // Clears the previous row's answer and calls, so callTexts sees only this row's call.
      server.reset();
      server.answer(twin.member, row.answer);

      std::string written;
      EXPECT_EQ(values(twin, newInts({3, 1, 2}), &written), row.returned);

      EXPECT_EQ(written, row.written);
      EXPECT_EQ(callTexts(server), std::vector<std::string>{
                                       twin.sentBefore + "BYREF ARRAY I4 [0:3] {3, 1, 2}) result"});
    }
  }
}

// Even with no numbers the server is called, with an empty vector. The result is an empty array,
// not null, whether the server answers S_OK or E_FAIL, and nothing is written because no slot is
// read.
TEST_F(VariableValuesTest, AnEmptyListStillCallsAndGivesAnEmptyArray) {
  for (const ValuesTwin& twin : kTwins) {
    for (const HRESULT answer : {S_OK, E_FAIL}) {
      SCOPED_TRACE(::testing::Message() << twin.method << " answered " << std::hex << answer);
      server.reset();
      server.answer(twin.member, {answer});

      std::string written;
      EXPECT_EQ(values(twin, newInts({}), &written), std::vector<std::string>{});

      EXPECT_EQ(written, "");
      EXPECT_EQ(callTexts(server),
                std::vector<std::string>{twin.sentBefore + "BYREF ARRAY I4 [0:0] {}) result"});
    }
  }
}

TEST_F(VariableValuesTest, TheNumbersAreOnlyRead) {
  // Seen from a replacement function, which can capture nothing.
  static std::vector<jint> modes;
  // The vector is static because the replacement function cannot capture, so it keeps entries from
  // any earlier run unless cleared.
  modes.clear();
  for (const ValuesTwin& twin : kTwins) {
    SCOPED_TRACE(twin.method);
    // The extreme ints show the values pass through unchanged.
    jintArray numbers = newInts({INT_MIN, -1, 0, INT_MAX});
    {
      // The interposer swaps ReleaseIntArrayElements in the JNI table while it lives; the braces
      // restore the table before the checks below.
      JniInterposer watch([](JNINativeInterface_& table) {
        table.ReleaseIntArrayElements = [](JNIEnv* env, jintArray array, jint* elements,
                                           jint mode) {
          modes.push_back(mode);
          // Forwards to the real function, so the elements are still released after the mode is
          // recorded.
          JniInterposer::original().ReleaseIntArrayElements(env, array, elements, mode);
        };
      });
      std::string written;
      values(twin, numbers, &written);
    }
    EXPECT_EQ(intsOf(numbers), (std::vector<jint>{INT_MIN, -1, 0, INT_MAX}));
  }
  // One release per method, both JNI_ABORT: the Java array is let go without its elements being
  // copied back.
  EXPECT_EQ(modes, (std::vector<jint>{JNI_ABORT, JNI_ABORT}));
  const std::vector<RecordedCall> calls = server.calls();
  // The server is never reset in this test, so both methods' calls remain; the last argument of
  // each is the vector.
  ASSERT_EQ(calls.size(), 2u);
  for (const RecordedCall& call : calls) {
    EXPECT_EQ(argumentText(call.arguments.back()),
              "BYREF ARRAY I4 [0:4] {-2147483648, -1, 0, 2147483647}");
  }
}

// The server may replace the vector it was lent, before or as it fails: the
// library frees whatever the vector then holds, and nothing else changes.
TEST_F(VariableValuesTest, AVectorTheServerReplacedIsFreedAsItIsLeft) {
  for (const ValuesTwin& twin : kTwins) {
    for (const HRESULT outcome : {S_OK, E_FAIL}) {
      for (const VectorReplacement& row : vectorReplacements()) {
        SCOPED_TRACE(::testing::Message() << twin.method << " answered " << std::hex << outcome
                                          << ", replaced by " << row.name);
        // Live BSTR and SAFEARRAY counts before the call, compared again once the fake server has
        // let go of what it recorded.
        const std::pair<LONG, LONG> live = liveBeyondStart();
        // replaceReferenced makes the fake server overwrite the by-reference vector at the
        // method's numbersArgument with row.value before it answers.
        server.answer(
            twin.member,
            Answer{outcome, valuesFrom(0, {intVariant(1), textVariant(u"x")})}.replaceReferenced(
                twin.numbersArgument, row.value));
        jintArray numbers = newInts({3, 1, 2});

        std::string written;
        EXPECT_EQ(
            values(twin, numbers, &written),
            (std::vector<std::string>{"java.lang.Integer 1", R"(java.lang.String "x")", "null"}));

        // Two values answer three numbers, so slot 2 is reported out of range whatever the vector
        // was replaced by.
        EXPECT_EQ(written, kOutOfRange);
        // Nothing the server left in the vector reaches the Java ints.
        EXPECT_EQ(intsOf(numbers), (std::vector<jint>{3, 1, 2}));
        // The recorded call shows the vector as it was sent, before the server replaced it.
        EXPECT_EQ(
            callTexts(server),
            std::vector<std::string>{twin.sentBefore + "BYREF ARRAY I4 [0:3] {3, 1, 2}) result"});
        // Reset before counting, so the counts can match the ones taken before the call.
        server.reset();
        EXPECT_EQ(liveBeyondStart(), live) << "BSTRs or SAFEARRAYs leaked or freed twice";
      }
    }
  }
}

// With null numbers both methods return null, write nothing and never reach the server.
TEST_F(VariableValuesTest, NullNumbersMakeNoCall) {
  for (const ValuesTwin& twin : kTwins) {
    SCOPED_TRACE(twin.method);
    std::string written;
    EXPECT_EQ(values(twin, nullptr, &written), std::vector<std::string>{"null"});
    EXPECT_EQ(written, "");
  }
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(VariableValuesTest, AVectorThatCannotBeCreatedMakesNoCallAndSaysSo) {
  for (const ValuesTwin& twin : kTwins) {
    SCOPED_TRACE(twin.method);
    // SafeArrayCreateVector fails on its first call, so no vector exists for the two numbers. The
    // call returns null, and the message gives the element count.
    LayerFailure failure(LayerFunction::SafeArrayCreateVector);
    std::string written;
    EXPECT_EQ(values(twin, newInts({1, 2}), &written), std::vector<std::string>{"null"});
    EXPECT_EQ(written, "Cannot create an OLE array of 2 elements\n");
    // Only one attempt is made to create the vector.
    EXPECT_EQ(failure.calls(), 1);
  }
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(VariableValuesTest, AnElementThatCannotBeReadIsReportedWithItsCode) {
  for (const ValuesTwin& twin : kTwins) {
    SCOPED_TRACE(twin.method);
    server.reset();
    server.answer(twin.member,
                  {S_OK, valuesFrom(0, {intVariant(1), intVariant(2), intVariant(3)})});
    std::string written;
    {
      // SafeArrayGetElement succeeds once and then fails with E_OUTOFMEMORY. Slot 0 fills, slots 1
      // and 2 stay null, and each failed read writes its own line with code 0x8007000e.
      LayerFailure failure(LayerFunction::SafeArrayGetElement, 1, E_OUTOFMEMORY);
      EXPECT_EQ(values(twin, newInts({3, 1, 2}), &written),
                (std::vector<std::string>{"java.lang.Integer 1", "null", "null"}));
    }
    EXPECT_EQ(written, "Invoke error 0x8007000e\nInvoke error 0x8007000e\n");
  }
}

// Each JVM failure in turn gives null and a pending exception, which takePendingException clears
// before the next failure.
TEST_F(VariableValuesTest, TheJvmRunningOutOfMemoryGivesNullWithItsExceptionPending) {
  for (const ValuesTwin& twin : kTwins) {
    SCOPED_TRACE(twin.method);
    server.reset();
    server.answer(twin.member,
                  {S_OK, valuesFrom(0, {textVariant(u"a"), textVariant(u"b"), textVariant(u"c")})});
    jintArray numbers = newInts({3, 1, 2});
    {
      // With GetIntArrayElements failing the numbers cannot be read, so the server is not called.
      JniFailure<&JNINativeInterface_::GetIntArrayElements> failure;
      EXPECT_EQ(twin.call(env(), numbers), nullptr);
    }
    EXPECT_TRUE(takePendingException(env()));
    EXPECT_TRUE(server.calls().empty()) << "no call once the numbers cannot be had";
    {
      // NewObjectArray failing comes after the server call, as the count of two calls below shows,
      // and no result array can be made.
      JniFailure<&JNINativeInterface_::NewObjectArray> failure;
      EXPECT_EQ(twin.call(env(), numbers), nullptr);
    }
    EXPECT_TRUE(takePendingException(env()));
    {
      // NewString succeeds for "a" and fails for "b". Two calls in all show "c" is never
      // converted, and the JVM failure writes nothing to stderr.
      JniFailure<&JNINativeInterface_::NewString> failure(1);
      std::string written = captureStderr([&] { EXPECT_EQ(twin.call(env(), numbers), nullptr); });
      EXPECT_EQ(failure.calls(), 2) << "no value is converted after the failed one";
      EXPECT_EQ(written, "");
    }
    EXPECT_TRUE(takePendingException(env()));
    // Only the NewObjectArray and NewString runs reached the server.
    EXPECT_EQ(server.calls().size(), 2u);
  }
}

#undef VL

}  // namespace
}  // namespace vardelon::testing
