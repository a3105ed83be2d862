// setVariableValue, setVariableValues and setVariableChangeNotification: the
// call each makes, every argument as the server receives it, and the lines
// written.
#include <climits>
#include <functional>
#include <utility>

#include "variables_test.h"

namespace vardelon::testing {
namespace {

// The same JNI export prefix macro, undefined again at the end of the file.
#define VL(method) Java_com_mintova_vardelon_VardelonLink_##method

using WritesTest = VariablesTest;

// A Java value made inside the test, and how it reaches the server: "" when
// it does not, as a value the converter refuses is never sent.
struct ValueCase {
  // The row's __LINE__, shown by SCOPED_TRACE.
  int line;
  // A function rather than a value, so each test makes a fresh local reference through its own
  // fixture.
  std::function<jobject(WritesTest&)> make;
  // The value as recorded in the call, or empty when no call may be made.
  std::string sent;
  std::string written;
};

const ValueCase kValueCases[] = {
    {__LINE__, [](WritesTest& t) { return t.newDouble(2.5); }, "R8 2.5", ""},
    {__LINE__, [](WritesTest& t) { return t.newInteger(-7); }, "I4 -7", ""},
    {__LINE__, [](WritesTest& t) { return t.newBoolean(true); }, "BOOL 1", ""},
    {__LINE__, [](WritesTest& t) { return t.newString(u"Kessel"); }, R"(BSTR "Kessel")", ""},
    {__LINE__,
     [](WritesTest& t) {
       // A double[] is sent as a two-dimensional R8 array with one row, [0:1][0:3], not as a
       // vector.
       return t.newDoubles({1, 2, 3});
     },
     "ARRAY R8 [0:1][0:3] {1, 2, 3}", ""},
    {__LINE__,
     [](WritesTest& t) {
       // Two rows of two become [0:2][0:2], with the elements listed row after row.
       return t.newDoubleRows({{1, 2}, {3, 4}});
     },
     "ARRAY R8 [0:2][0:2] {1, 2, 3, 4}", ""},
    {__LINE__, [](WritesTest&) { return jobject{}; }, "NULL", ""},
    {__LINE__, [](WritesTest& t) { return t.newLong(5); }, "", "Unrecognized Java object class\n"},
    {__LINE__,
     [](WritesTest& t) {
       // A later row longer than row 0 is refused; here row 1 has 2 elements against 1 in row 0.
       return t.newDoubleRows({{1}, {2, 3}});
     },
     "", "Row 1 of a Java matrix has 2 elements, more than the 1 of row 0\n"},
};

// ---- setVariableValue

class SetVariableValueTest : public WritesTest {
 protected:
  // Calls setVariableValue for instance 5 and returns what it wrote to stderr.
  std::string setValue(jstring name, jobject value) {
    return captureStderr([&] { VL(setVariableValue)(env(), nullptr, 5, name, value); });
  }
};

// An accepted value goes by value after I4 5 and the BSTR name. A refused value makes no call, so
// such rows stop after the stderr check.
TEST_F(SetVariableValueTest, TheValueGoesByValueAfterInstanceAndName) {
  for (const ValueCase& row : kValueCases) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    server.reset();

    EXPECT_EQ(setValue(newJavaString(env(), u"Druck"), row.make(*this)), row.written);

    if (row.sent.empty()) {
      EXPECT_TRUE(server.calls().empty());
      continue;
    }
    EXPECT_EQ(
        callTexts(server),
        std::vector<std::string>{R"(SetVariableValueByName METHOD 0x400 (I4 5, BSTR "Druck", )" +
                                 row.sent + ") no result"});
  }
}

// A failing HRESULT from SetVariableValueByName writes nothing, unlike setVariableValues and the
// change notification, which report theirs; the call is still made once.
TEST_F(SetVariableValueTest, ARefusedCallWritesNothing) {
  for (const HRESULT answer : {E_FAIL, DISP_E_EXCEPTION, DISP_E_TYPEMISMATCH}) {
    SCOPED_TRACE(::testing::Message() << std::hex << answer);
    server.reset();
    server.answer(ServerMember::SetVariableValueByName, {answer});

    EXPECT_EQ(setValue(newJavaString(env(), u"Druck"), newDouble(1)), "");

    EXPECT_EQ(server.calls().size(), 1u);
  }
}

TEST_F(SetVariableValueTest, ANullNameMakesNoCallAndConvertsNothing) {
  // The Long would write "Unrecognized Java object class" if converted, so the empty output shows
  // a null name ends the call before the value is looked at.
  EXPECT_EQ(setValue(nullptr, newLong(5)), "");
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(SetVariableValueTest, TextThatTheJvmCannotHandOverMakesNoCall) {
  // GetStringChars fails after `succeeding` good calls. With 0 the name fails; with 1 the name is
  // read and the String value fails. failure.calls() of succeeding + 1 shows nothing is read after
  // the failure.
  for (const int succeeding : {0, 1}) {  // the name, then the String value
    SCOPED_TRACE(succeeding == 0 ? "name" : "value");
    jstring name = newJavaString(env(), u"Druck");
    jobject value = newString(u"Kessel");
    {
      JniFailure<&JNINativeInterface_::GetStringChars> failure(succeeding);
      setValue(name, value);
      EXPECT_EQ(failure.calls(), succeeding + 1);
    }
    // Each failure leaves a pending exception, cleared here before the next round.
    EXPECT_TRUE(takePendingException(env()));
  }
  EXPECT_TRUE(server.calls().empty());
}

// ---- setVariableValues

class SetVariableValuesTest : public WritesTest {
 protected:
  // Calls setVariableValues for instance 2 and returns what it wrote to stderr.
  std::string setValues(jintArray numbers, jobjectArray values) {
    return captureStderr([&] { VL(setVariableValues)(env(), nullptr, 2, numbers, values); });
  }

  // The expected call text: both vectors go by reference after I4 2.
  static std::string sent(const std::string& numbers, const std::string& values) {
    return "SetVariableValues METHOD 0x400 (I4 2, BYREF " + numbers + ", BYREF " + values +
           ") no result";
  }
};

// Each row's value comes second, after a double that converts. A refused second value still stops
// the whole call.
TEST_F(SetVariableValuesTest, EachValueGoesIntoTheVectorOfValues) {
  for (const ValueCase& row : kValueCases) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    server.reset();

    EXPECT_EQ(setValues(newInts({7, 8}), newObjects({newDouble(0.5), row.make(*this)})),
              row.written);

    if (row.sent.empty()) {
      EXPECT_TRUE(server.calls().empty());
      continue;
    }
    EXPECT_EQ(callTexts(server),
              std::vector<std::string>{
                  sent("ARRAY I4 [0:2] {7, 8}", "ARRAY VARIANT [0:2] {R8 0.5, " + row.sent + "}")});
  }
}

TEST_F(SetVariableValuesTest, EachVectorKeepsTheLengthOfItsJavaArray) {
  // The two lengths are not matched against each other. Each vector goes out as long as its own
  // Java array.
  const struct {
    int line;
    std::function<jintArray(WritesTest&)> numbers;
    std::function<jobjectArray(WritesTest&)> values;
    std::string sent;
  } cases[] = {
      {__LINE__, [](WritesTest& t) { return t.newInts({}); },
       [](WritesTest& t) { return t.newObjects({}); },
       sent("ARRAY I4 [0:0] {}", "ARRAY VARIANT [0:0] {}")},
      {__LINE__,
       [](WritesTest& t) {
         // Three numbers against two values: no error and no padding.
         return t.newInts({1, 2, 3});
       },
       [](WritesTest& t) {
         return t.newObjects({t.newDouble(1), t.newDouble(2)});
       },
       sent("ARRAY I4 [0:3] {1, 2, 3}", "ARRAY VARIANT [0:2] {R8 1, R8 2}")},
      {__LINE__, [](WritesTest& t) { return t.newInts({INT_MIN}); },
       [](WritesTest& t) {
         // INT_MIN arrives unchanged.
         return t.newObjects({t.newInteger(1), t.newInteger(2)});
       },
       sent("ARRAY I4 [0:1] {-2147483648}", "ARRAY VARIANT [0:2] {I4 1, I4 2}")},
      {__LINE__, [](WritesTest& t) { return t.newInts({}); },
       [](WritesTest& t) { return t.newObjects({jobject{}}); },
       sent("ARRAY I4 [0:0] {}", "ARRAY VARIANT [0:1] {NULL}")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    server.reset();

    EXPECT_EQ(setValues(row.numbers(*this), row.values(*this)), "");

    EXPECT_EQ(callTexts(server), std::vector<std::string>{row.sent});
  }
}

// All or nothing: the application never sees a vector with a hole in it.
TEST_F(SetVariableValuesTest, AnyUnrecognisedElementMakesNoCallAfterALineForEach) {
  // Both Longs are reported, so conversion carries on past the first refusal with one line each;
  // the one-element matrix {{3}} is accepted and writes nothing.
  EXPECT_EQ(setValues(newInts({1, 2, 3, 4}),
                      newObjects({newDouble(1), newLong(2), newDoubleRows({{3}}), newLong(4)})),
            "Unrecognized Java object class\nUnrecognized Java object class\n");

  EXPECT_TRUE(server.calls().empty());
}

// A failing HRESULT is written once in hex, as "Invoke error 0x80004005" for E_FAIL.
TEST_F(SetVariableValuesTest, ARefusedCallIsReportedOnce) {
  for (const HRESULT answer : {E_FAIL, DISP_E_EXCEPTION}) {
    SCOPED_TRACE(::testing::Message() << std::hex << answer);
    server.reset();
    server.answer(ServerMember::SetVariableValues, {answer});
    // 64 bytes hold "Invoke error 0x", at most eight hex digits, the newline and the terminator.
    char expected[64];
    std::snprintf(expected, sizeof expected, "Invoke error 0x%x\n", static_cast<unsigned>(answer));

    EXPECT_EQ(setValues(newInts({1}), newObjects({newDouble(1)})), expected);

    EXPECT_EQ(server.calls().size(), 1u);
  }
}

// The numbers are complete, and the Java ints given back unchanged, before
// the first value is converted.
TEST_F(SetVariableValuesTest, TheNumbersAreOnlyReadAndGivenBackFirst) {
  // Seen from replacement functions, which can capture nothing.
  static std::vector<std::string> seen;
  // Static because the replacement functions cannot capture, so it is cleared before use.
  seen.clear();
  jintArray numbers = newInts({4, 5});
  {
    // Both functions are interposed so their calls land in one list, in order.
    JniInterposer watch([](JNINativeInterface_& table) {
      // A mode other than JNI_ABORT is recorded as its number, so a wrong mode shows in the
      // failure message.
      table.ReleaseIntArrayElements = [](JNIEnv* env, jintArray array, jint* elements, jint mode) {
        seen.push_back(mode == JNI_ABORT ? "ReleaseIntArrayElements JNI_ABORT"
                                         : "ReleaseIntArrayElements " + std::to_string(mode));
        JniInterposer::original().ReleaseIntArrayElements(env, array, elements, mode);
      };
      table.GetStringChars = [](JNIEnv* env, jstring text, jboolean* copied) {
        seen.push_back("GetStringChars");
        return JniInterposer::original().GetStringChars(env, text, copied);
      };
    });
    setValues(numbers, newObjects({newString(u"a")}));
  }

  // The release comes before GetStringChars reads the value "a". The ints are given back,
  // uncopied, before any value is converted.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"ReleaseIntArrayElements JNI_ABORT", "GetStringChars"}));
  EXPECT_EQ(intsOf(numbers), (std::vector<jint>{4, 5}));
}

// The server may replace either vector it was lent, or both, before or as it
// fails: the library frees whatever each then holds, and nothing else changes.
TEST_F(SetVariableValuesTest, VectorsTheServerReplacedAreFreedAsTheyAreLeft) {
  // S_OK writes nothing and E_FAIL writes its line; a replaced vector changes neither.
  const struct {
    HRESULT answer;
    std::string written;
  } outcomes[] = {{S_OK, ""}, {E_FAIL, "Invoke error 0x80004005\n"}};
  // Argument 1 is the numbers vector and 2 the values vector, after the instance at 0.
  const struct {
    const char* name;
    std::vector<std::size_t> arguments;
  } vectors[] = {{"numbers", {1}}, {"values", {2}}, {"both", {1, 2}}};
  for (const auto& outcome : outcomes) {
    for (const auto& vector : vectors) {
      for (const VectorReplacement& row : vectorReplacements()) {
        SCOPED_TRACE(::testing::Message() << "answered " << std::hex << outcome.answer << ", "
                                          << vector.name << " replaced by " << row.name);
        // Live BSTR and SAFEARRAY counts before the call, compared again after server.reset.
        const std::pair<LONG, LONG> live = liveBeyondStart();
        Answer answer{outcome.answer};
        // For "both", the two positions are replaced with the same kind of value.
        for (const std::size_t argument : vector.arguments) {
          answer.replaceReferenced(argument, row.value);
        }
        server.answer(ServerMember::SetVariableValues, std::move(answer));
        jintArray numbers = newInts({4, 5});
        // The null element makes the values vector hold a NULL next to a BSTR, so both kinds of
        // element must be freed.
        jobjectArray values = newObjects({newString(u"a"), nullptr});

        EXPECT_EQ(setValues(numbers, values), outcome.written);

        // Neither Java array takes anything from the replaced vectors.
        EXPECT_EQ(intsOf(numbers), (std::vector<jint>{4, 5}));
        EXPECT_EQ(elementTexts(values),
                  (std::vector<std::string>{R"(java.lang.String "a")", "null"}));
        EXPECT_EQ(callTexts(server),
                  std::vector<std::string>{
                      sent("ARRAY I4 [0:2] {4, 5}", R"(ARRAY VARIANT [0:2] {BSTR "a", NULL})")});
        server.reset();
        EXPECT_EQ(liveBeyondStart(), live) << "BSTRs or SAFEARRAYs leaked or freed twice";
      }
    }
  }
}

// Either list being null ends the call before any conversion; the Long would otherwise write a
// line.
TEST_F(SetVariableValuesTest, ANullListMakesNoCallAndConvertsNothing) {
  EXPECT_EQ(setValues(nullptr, newObjects({newLong(1)})), "");
  EXPECT_EQ(setValues(newInts({1}), nullptr), "");
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(SetVariableValuesTest, AVectorThatCannotBeCreatedMakesNoCallAndSaysSo) {
  // With 0 the numbers vector fails; with 1 it is made and the values vector fails. Both hold two
  // elements, so the message is the same.
  for (const int succeeding : {0, 1}) {  // the numbers, then the values
    SCOPED_TRACE(succeeding == 0 ? "numbers" : "values");
    LayerFailure failure(LayerFunction::SafeArrayCreateVector, succeeding);

    EXPECT_EQ(setValues(newInts({1, 2}), newObjects({newDouble(1), newDouble(2)})),
              "Cannot create an OLE array of 2 elements\n");

    // No vector is created after the failed one.
    EXPECT_EQ(failure.calls(), succeeding + 1);
  }
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(SetVariableValuesTest, TheJvmRunningOutOfMemoryMakesNoCall) {
  {
    JniFailure<&JNINativeInterface_::GetIntArrayElements> failure;
    // The Long would write a line if converted, so the empty output shows conversion never
    // started.
    EXPECT_EQ(setValues(newInts({1}), newObjects({newLong(1)})), "")
        << "no value is converted once the numbers cannot be had";
  }
  EXPECT_TRUE(takePendingException(env()));
  {
    // The second GetStringChars, for "b", fails; two calls in all show nothing is read after it.
    JniFailure<&JNINativeInterface_::GetStringChars> failure(1);
    setValues(newInts({1, 2, 3}), newObjects({newString(u"a"), newString(u"b"), newLong(3)}));
    EXPECT_EQ(failure.calls(), 2) << "no value is converted after the failed one";
  }
  EXPECT_TRUE(takePendingException(env()));
  EXPECT_TRUE(server.calls().empty());
}

// ---- setVariableChangeNotification

class ChangeNotificationTest : public WritesTest {
 protected:
  // Calls setVariableChangeNotification for instance 9 and returns what it wrote to stderr.
  std::string notify(jstring name) {
    return captureStderr([&] { VL(setVariableChangeNotification)(env(), nullptr, 9, name); });
  }
};

TEST_F(ChangeNotificationTest, SendsInstanceThenNameAndReportsARefusedCall) {
  // An empty name is sent as an empty BSTR. A name with an embedded NUL is recorded only up to the
  // NUL, as "On". Failing HRESULTs are written in hex while the call still counts as made.
  const struct {
    int line;
    HRESULT answer;
    std::u16string name;
    std::string sent;
    std::string written;
  } cases[] = {
      {__LINE__, S_OK, u"OnChange", R"(BSTR "OnChange")", ""},
      {__LINE__, S_OK, u"", R"(BSTR "")", ""},
      {__LINE__, S_OK, std::u16string(u"On\0Change", 9), R"(BSTR "On")", ""},
      {__LINE__, E_FAIL, u"OnChange", R"(BSTR "OnChange")", "Invoke error 0x80004005\n"},
      {__LINE__, DISP_E_EXCEPTION, u"OnChange", R"(BSTR "OnChange")", "Invoke error 0x80020009\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    server.reset();
    server.answer(ServerMember::SetVarChangeNotification, {row.answer});

    EXPECT_EQ(notify(newJavaString(env(), row.name)), row.written);

    EXPECT_EQ(callTexts(server),
              std::vector<std::string>{"SetVarChangeNotification METHOD 0x400 (I4 9, " + row.sent +
                                       ") no result"});
  }
}

TEST_F(ChangeNotificationTest, ANameThatCannotBeHadMakesNoCall) {
  // A null name makes no call and writes nothing; a GetStringChars failure does the same, but
  // leaves an exception pending.
  EXPECT_EQ(notify(nullptr), "");
  {
    JniFailure<&JNINativeInterface_::GetStringChars> failure;
    EXPECT_EQ(notify(newJavaString(env(), u"OnChange")), "");
  }
  EXPECT_TRUE(takePendingException(env()));
  EXPECT_TRUE(server.calls().empty());
}

#undef VL

}  // namespace
}  // namespace vardelon::testing
