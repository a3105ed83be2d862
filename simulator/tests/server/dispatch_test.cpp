// The server as a client sees it: activated by ProgID through the
// registration file the build writes, and called through IDispatch.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "application_members.h"
#include "language/script.h"
#include "leak_checked_test.h"
#include "platform/automation.h"
#include "platform/holders.h"
#include "platform/utf.h"
#include "variant_builders.h"
#include "variant_text.h"
#include "variants.h"

namespace vardelon::simulator {
namespace {

using namespace testing;
using vardelon::testing::kApplicationMemberNames;
using vardelon::testing::LeakCheckedTest;
using vardelon::testing::variantText;

// The code the tests expect from any call made on a server object after Quit.
constexpr HRESULT kApplicationGone = static_cast<HRESULT>(0x80010108);

// The reference does not own `target`, so clearing it (as call() does) leaves `target` as it was.
VARIANT byReference(VARIANT* target) {
  VARIANT reference;
  VariantInit(&reference);
  V_VT(&reference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&reference) = target;
  return reference;
}

// A typed reference, VT_BYREF|`type`, to `target`, which may be null.
VARIANT typedReference(VARTYPE type, void* target) {
  // V_BYREF shares its storage with every typed by-reference pointer of the union, so this one
  // assignment serves any `type`.
  VARIANT reference;
  VariantInit(&reference);
  V_VT(&reference) = VT_BYREF | type;
  V_BYREF(&reference) = target;
  return reference;
}

// Returns nullptr when the ProgID does not resolve. The HRESULT of CoCreateInstance is not
// checked, so callers test the pointer instead.
IDispatch* createServer() {
  CLSID clsid{};
  IDispatch* server = nullptr;
  if (FAILED(CLSIDFromProgID(u"Vardelon.Application", &clsid))) return nullptr;
  CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(&server));
  return server;
}

// One server object per test; after it is released the application it
// belongs to is gone, so every string and array the server made or copied
// must have been given back.
class Server : public LeakCheckedTest {
 protected:
  // The leak check starts before COM and the server exist, so whatever the server allocates is
  // counted.
  void SetUp() override {
    LeakCheckedTest::SetUp();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    server_ = createServer();
    ASSERT_NE(server_, nullptr) << "is AUTOMATION_REGISTRY set to the simulator's .reg file?";
  }

  // The object is released and COM shut down before the leak check ends, so the application is
  // gone when its strings and arrays are counted.
  void TearDown() override {
    if (server_ != nullptr) server_->Release();
    CoUninitialize();
    LeakCheckedTest::TearDown();
  }

  // The HRESULT is ignored. An unknown name therefore yields DISPID_UNKNOWN, which Invoke then
  // refuses.
  DISPID id(std::u16string_view name) {
    std::u16string text(name);
    LPOLESTR names[] = {text.data()};
    DISPID found = DISPID_UNKNOWN;
    server_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found);
    return found;
  }

  // Calls a member with `arguments` in the member's own order, which it
  // clears afterwards; they go last-first into rgvarg, as every client
  // stores them.
  HRESULT call(std::u16string_view member, std::vector<VARIANT> arguments,
               VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD,
               IDispatch* server = nullptr) {
    // A shallow copy in reverse order. For {instance, name}, rgvarg[0] is name and rgvarg[1] is
    // instance, and argumentError_ counts in this rgvarg order.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    EXCEPINFO exception{};
    // 99 is not a valid position for any of these calls, so a test can tell whether the server
    // wrote the argument index.
    argumentError_ = 99;
    const HRESULT hr = (server != nullptr ? server : server_)
                           ->Invoke(id(member), IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                    result, &exception, &argumentError_);
    // Only the originals are cleared. The reversed copies share their strings and arrays, so
    // clearing both would free them twice.
    for (VARIANT& argument : arguments) VariantClear(&argument);
    // Every call reads and frees its exception record, so exception_ describes only the latest
    // call.
    exception_ = exceptionText(exception);
    return hr;
  }

  // The exception record the server filled, which the caller frees, as
  // "<source> | <description> | 0x<scode>", or "" when it wrote nothing.
  static std::string exceptionText(EXCEPINFO& exception) {
    std::ostringstream text;
    // When the server filled neither string, the text stays empty, and that is how tests check
    // that no exception was raised.
    if (exception.bstrSource != nullptr || exception.bstrDescription != nullptr) {
      text << automation::utf16ToUtf8(bstrText(exception.bstrSource)) << " | "
           << automation::utf16ToUtf8(bstrText(exception.bstrDescription)) << " | 0x" << std::hex
           << static_cast<ULONG>(exception.scode);
      // The test output does not spell out the remaining fields; it only marks that they were set.
      if (exception.wCode != 0 || exception.bstrHelpFile != nullptr) text << " and more";
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return text.str();
  }

  // SysStringLen gives the length, so text with embedded zeros is shown in full.
  static std::u16string bstrText(BSTR text) {
    return text == nullptr ? u"(null)" : std::u16string(text, SysStringLen(text));
  }

  // The member's result as variantText() shows it, or the failure code and
  // the exception record, if any.
  std::string read(std::u16string_view member, std::vector<VARIANT> arguments = {}) {
    // unique_variant starts EMPTY and clears whatever the server put in the result.
    unique_variant result;
    const HRESULT hr = call(member, std::move(arguments), result.get());
    if (FAILED(hr)) {
      std::ostringstream failure;
      failure << "failed 0x" << std::hex << static_cast<ULONG>(hr);
      if (!exception_.empty()) failure << " | " << exception_;
      return failure.str();
    }
    return variantText(*result);
  }

  // Arguments are instance then name, as the member takes them; call() reverses them for rgvarg.
  std::string variable(LONG instance, std::u16string_view name) {
    return read(u"GetVariableValueByName", {integer(instance), text(name)});
  }

  std::string engineVariable(std::u16string_view name) {
    return read(u"GetUVOVariableValueByName", {text(name)});
  }

  // One object per test, released in TearDown. Tests that replace it release the old one first.
  IDispatch* server_ = nullptr;
  UINT argumentError_ = 0;
  // Empty when the last call raised no exception.
  std::string exception_;  // of the last call
};

// The set shows the identifiers are distinct: one duplicate would make it smaller than the list of
// names.
TEST_F(Server, ResolvesEveryMemberToItsOwnIdentifier) {
  std::set<DISPID> ids;
  for (std::u16string_view name : kApplicationMemberNames) {
    std::u16string text(name);
    LPOLESTR names[] = {text.data()};
    DISPID found = DISPID_UNKNOWN;
    EXPECT_EQ(server_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found), S_OK);
    EXPECT_NE(found, DISPID_UNKNOWN);
    ids.insert(found);
  }
  EXPECT_EQ(ids.size(), kApplicationMemberNames.size());
  EXPECT_EQ(id(u"getvariablenames"), id(u"GetVariableNames")) << "names ignore case";
}

TEST_F(Server, RefusesUnknownNamesAndParameterNames) {
  std::u16string missing = u"Missing";
  std::u16string member = u"Version";
  std::u16string parameter = u"Format";
  DISPID ids[2] = {0, 0};

  LPOLESTR unknown[] = {missing.data()};
  // 0x400 is passed as the locale in these direct calls; an unknown member gets DISPID_UNKNOWN in
  // its slot.
  EXPECT_EQ(server_->GetIDsOfNames(IID_NULL, unknown, 1, 0x400, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);

  // The member name resolves, but the server takes no named parameters, so the parameter name is
  // refused and marked unknown.
  LPOLESTR withParameter[] = {member.data(), parameter.data()};
  EXPECT_EQ(server_->GetIDsOfNames(IID_NULL, withParameter, 2, 0x400, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], id(u"Version"));
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);

  // Any riid other than IID_NULL is refused.
  EXPECT_EQ(server_->GetIDsOfNames(IID_IDispatch, unknown, 1, 0x400, ids), DISP_E_UNKNOWNINTERFACE);
}

// Version answers a property get, alone or together with DISPATCH_METHOD. DISPATCH_METHOD alone is
// refused and leaves the result EMPTY.
TEST_F(Server, VersionIsAPropertyWithText) {
  unique_variant version;
  EXPECT_EQ(call(u"Version", {}, version.get(), DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(variantText(*version), "BSTR \"Vardelon Simulator 1.0\"");

  unique_variant both;
  EXPECT_EQ(call(u"Version", {}, both.get(), DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(variantText(*both), "BSTR \"Vardelon Simulator 1.0\"");

  unique_variant untouched;
  EXPECT_EQ(call(u"Version", {}, untouched.get(), DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(variantText(*untouched), "EMPTY");
}

TEST_F(Server, MethodsAreNotProperties) {
  unique_variant result;
  EXPECT_EQ(call(u"GetVariableNames", {integer(1)}, result.get(), DISPATCH_PROPERTYGET),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(call(u"Show", {}, nullptr, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
}

// Each call has exactly one fault: an identifier no member has, a non-null riid, missing
// DISPPARAMS, or a named argument.
TEST_F(Server, RefusesCallsOfTheWrongShape) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(
      server_->Invoke(4242, IID_NULL, 0x400, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
      DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(server_->Invoke(id(u"Show"), IID_IDispatch, 0x400, DISPATCH_METHOD, &none, nullptr,
                            nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(server_->Invoke(id(u"Show"), IID_NULL, 0x400, DISPATCH_METHOD, nullptr, nullptr,
                            nullptr, nullptr),
            E_INVALIDARG);

  VARIANT argument = integer(1);
  DISPID named = 0;
  DISPPARAMS withName{&argument, &named, 1, 1};
  EXPECT_EQ(server_->Invoke(id(u"Reload"), IID_NULL, 0x400, DISPATCH_METHOD, &withName, nullptr,
                            nullptr, nullptr),
            DISP_E_NONAMEDARGS);
}

// Every row gives a count the member does not accept, whatever the argument types. The read
// afterwards shows none of the refused calls stored anything.
TEST_F(Server, CountsArguments) {
  struct Case {
    std::u16string_view member;
    UINT count;
  };
  const Case cases[] = {{u"Execute", 0},
                        {u"Execute", 2},
                        {u"Show", 1},
                        {u"Quit", 1},
                        {u"GetVariableNames", 0},
                        {u"GetVariableValueByName", 1},
                        {u"GetVariableValues", 3},
                        {u"SetVariableValueByName", 2},
                        {u"SetVariableValues", 2},
                        {u"SetVarChangeNotification", 1},
                        {u"GetUVOVariableNames", 1},
                        {u"GetUVOVariableValueByName", 2}};
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message()
                 << automation::utf16ToUtf8(row.member) << " with " << row.count);
    std::vector<VARIANT> arguments;
    for (UINT i = 0; i < row.count; ++i) arguments.push_back(integer(1));
    unique_variant result;
    EXPECT_EQ(call(row.member, std::move(arguments), result.get()), DISP_E_BADPARAMCOUNT);
  }
  EXPECT_EQ(read(u"GetVariableValueByName", {integer(1), text(u"Speed")}), "R8 12.5")
      << "the application is unchanged";
}

TEST_F(Server, CoercesArgumentsAsAutomationDoes) {
  // The text "1" and the double 1.0 both coerce to instance 1.
  EXPECT_EQ(read(u"GetVariableValueByName", {text(u"1"), text(u"Count")}), "I4 42");
  EXPECT_EQ(read(u"GetVariableValueByName", {real(1.0), text(u"Count")}), "I4 42");
  // The integer 17 passed as a name coerces to the text "17".
  EXPECT_EQ(call(u"SetVariableValueByName", {integer(3), integer(17), real(2.5)}), S_OK);
  EXPECT_EQ(variable(3, u"17"), "R8 2.5");
}

TEST_F(Server, NamesTheArgumentOfTheWrongType) {
  struct Case {
    int line;
    std::u16string_view member;
    std::vector<VARIANT> arguments;
    UINT argumentError;  // the argument's place in rgvarg
  };
  // Outlives every row, so the references made from it stay valid through the loop.
  VARIANT target = real(1);
  std::vector<Case> cases;
  // For a two-argument call the first argument is rgvarg[1]. "one" does not coerce to an instance
  // number, so 1 is expected.
  cases.push_back({__LINE__, u"GetVariableValueByName", {text(u"one"), text(u"Speed")}, 1});
  cases.push_back({__LINE__, u"GetVariableValueByName", {integer(1), numbers({1})}, 0});
  cases.push_back({__LINE__, u"Execute", {byReference(nullptr)}, 0});
  cases.push_back({__LINE__, u"Execute", {typedReference(VT_BSTR, nullptr)}, 0});
  cases.push_back({__LINE__, u"Reload", {typedReference(VT_I4, nullptr)}, 0});
  cases.push_back({__LINE__, u"GetVariableValueByName", {integer(1), byReference(nullptr)}, 0});
  cases.push_back(
      {__LINE__, u"GetVariableValueByName", {typedReference(VT_I2, nullptr), text(u"Speed")}, 1});
  cases.push_back({__LINE__, u"GetVariableValues", {integer(1), byReference(nullptr)}, 0});
  cases.push_back(
      {__LINE__, u"GetVariableValues", {integer(1), typedReference(VT_ARRAY | VT_I4, nullptr)}, 0});
  cases.push_back({__LINE__, u"GetUVOVariableValueByName", {typedReference(VT_BSTR, nullptr)}, 0});
  // A plain integer where a vector of numbers is expected.
  cases.push_back({__LINE__, u"GetVariableValues", {integer(1), integer(0)}, 0});
  // A two-dimensional array is refused even though its one element would be a valid number.
  cases.push_back({__LINE__, u"GetVariableValues", {integer(1), matrix(VT_I4, 1, 1, {0})}, 0});
  cases.push_back({__LINE__, u"GetVariableValues", {integer(1), values({text(u"zero")})}, 0});
  cases.push_back({__LINE__, u"GetUVOVariableValues", {real(0)}, 0});
  cases.push_back(
      {__LINE__, u"SetVariableValueByName", {integer(1), text(u"x"), byReference(nullptr)}, 0});
  cases.push_back({__LINE__,
                   u"SetVariableValueByName",
                   {integer(1), text(u"x"), typedReference(VT_R8, nullptr)},
                   0});
  // A reference to a reference is refused, not followed.
  VARIANT referenceToReference = byReference(&target);
  cases.push_back({__LINE__,
                   u"SetVariableValueByName",
                   {integer(1), text(u"x"), byReference(&referenceToReference)},
                   0});
  cases.push_back({__LINE__,
                   u"SetVariableValues",
                   {integer(1), numbers({0}), values({byReference(&target)})},
                   0});
  cases.push_back({__LINE__, u"SetVariableValues", {integer(1), numbers({0}), numbers({0})}, 0});
  // Three arguments put the instance at rgvarg[2].
  cases.push_back(
      {__LINE__, u"SetVariableValues", {text(u"x"), numbers({0}), values({real(0)})}, 2});
  for (Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "row at line " << row.line);
    unique_variant result;
    EXPECT_EQ(call(row.member, std::move(row.arguments), result.get()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError_, row.argumentError);
  }
  // After all the refused calls, instance 1 still has its demo value and its five names.
  EXPECT_EQ(variable(1, u"Speed"), "R8 12.5") << "nothing was stored";
  EXPECT_EQ(read(u"GetVariableNames", {integer(1)}),
            "ARRAY BSTR [0:5] {\"Speed\", \"Count\", \"Label\", \"Grid\", \"Enabled\"}");
}

TEST_F(Server, ListsNamesAsOneDimensionalTextArray) {
  unique_variant names;
  ASSERT_EQ(call(u"GetVariableNames", {integer(1)}, names.get()), S_OK);
  EXPECT_EQ(variantText(*names),
            "ARRAY BSTR [0:5] {\"Speed\", \"Count\", \"Label\", \"Grid\", \"Enabled\"}");
  // The bounds text shows one range; SafeArrayGetDim confirms that the array has a single
  // dimension.
  EXPECT_EQ(SafeArrayGetDim(V_ARRAY(names.get())), 1u);
  // An unknown instance gives an empty array, not a failure.
  EXPECT_EQ(read(u"GetVariableNames", {integer(42)}), "ARRAY BSTR [0:0] {}")
      << "an unknown instance";
}

TEST_F(Server, ReadsValuesByName) {
  EXPECT_EQ(variable(1, u"Speed"), "R8 12.5");
  EXPECT_EQ(variable(1, u"Count"), "I4 42");
  EXPECT_EQ(variable(1, u"Label"), "BSTR \"Vardelon demo\"");
  EXPECT_EQ(variable(1, u"Grid"), "ARRAY R8 [0:2][0:3] {1, 2, 3, 4, 5, 6}");
  EXPECT_EQ(variable(1, u"Enabled"), "BOOL -1");
  // Member names ignore case, but variable names do not: "speed" is not found.
  EXPECT_EQ(variable(1, u"speed"),
            "failed 0x80020009 | Vardelon.Application | instance 1 has no variable \"speed\" | "
            "0x80020006")
      << "variable names keep their case";
  EXPECT_EQ(variable(2, u"Speed"),
            "failed 0x80020009 | Vardelon.Application | instance 2 has no variable \"Speed\" | "
            "0x80020006");
}

TEST_F(Server, ReadsValuesByNumberInEveryArgumentForm) {
  // Numbers 4, 0, 99, -1, 2 pick Enabled, Speed, nothing, nothing and Label. A number with no
  // variable gives EMPTY, not a failure.
  const std::string expected =
      "ARRAY VARIANT [0:5] {BOOL -1, R8 12.5, EMPTY, EMPTY, BSTR \"Vardelon demo\"}";
  unique_variant vector(numbers({4, 0, 99, -1, 2}));
  EXPECT_EQ(read(u"GetVariableValues", {integer(1), byReference(vector.get())}), expected);
  EXPECT_EQ(variantText(*vector), "ARRAY I4 [0:5] {4, 0, 99, -1, 2}")
      << "the numbers are not changed";

  EXPECT_EQ(read(u"GetVariableValues", {integer(1), numbers({4, 0, 99, -1, 2})}), expected);

  // A reference to the array pointer; `vector` still owns the array, and call() clearing the
  // reference frees nothing.
  SAFEARRAY* array = V_ARRAY(vector.get());
  VARIANT arrayReference;
  VariantInit(&arrayReference);
  V_VT(&arrayReference) = VT_BYREF | VT_ARRAY | VT_I4;
  V_ARRAYREF(&arrayReference) = &array;
  EXPECT_EQ(read(u"GetVariableValues", {integer(1), arrayReference}), expected);

  // The lower bound of the numbers array differs from 0 here, and the answers still follow index
  // order.
  EXPECT_EQ(read(u"GetVariableValues", {integer(1), numbers({1, 3}, 5)}),
            "ARRAY VARIANT [0:2] {I4 42, ARRAY R8 [0:2][0:3] {1, 2, 3, 4, 5, 6}}")
      << "any lower bound, elements in index order";
  EXPECT_EQ(read(u"GetVariableValues", {integer(1), numbers({})}), "ARRAY VARIANT [0:0] {}");
  // The VARIANT elements 1, "0" and 4.0 coerce to numbers 1, 0 and 4.
  EXPECT_EQ(read(u"GetVariableValues", {integer(1), values({integer(1), text(u"0"), real(4)})}),
            "ARRAY VARIANT [0:3] {I4 42, R8 12.5, BOOL -1}")
      << "an array of VARIANTs, as script engines make, whose elements coerce to numbers";
}

// The ways a client passes an argument: by value, or by reference to a
// value that the caller keeps, as script engines and Visual Basic pass a
// variable (VT_BYREF|VT_VARIANT, or typed: VT_BYREF|VT_BSTR, VT_BYREF|VT_I4,
// VT_BYREF|VT_ARRAY|VT_VARIANT ...), and a VT_BYREF|VT_VARIANT whose VARIANT
// holds a typed reference.
enum class Form { value, variantReference, typedReference, typedReferenceInVariant };
// All four forms, for tests that loop over each of them.
constexpr Form kForms[] = {Form::value, Form::variantReference, Form::typedReference,
                           Form::typedReferenceInVariant};

const char* formName(Form form) {
  switch (form) {
    case Form::value:
      return "by value";
    case Form::variantReference:
      return "VT_BYREF|VT_VARIANT";
    case Form::typedReference:
      return "VT_BYREF|type";
    case Form::typedReferenceInVariant:
      return "VT_BYREF|VT_VARIANT to VT_BYREF|type";
  }
  // Only reached for a value outside the enumeration.
  return "?";
}

// Keeps the values that references point to for as long as the test runs,
// and tells whether any of them was written to.
class ReferencedValues {
 public:
  // `value` in `form`; the holder owns `value` and what the form refers to.
  VARIANT pass(VARIANT value, Form form) {
    // The value moves into a holder with a stable address, so every reference made below stays
    // valid for the holder's life.
    VARIANT& target = keep(value);
    shownBefore_.push_back(variantText(target));
    targets_.push_back(&target);
    // Every member of the union starts where V_I4's does.
    VARIANT typed = typedReference(V_VT(&target), &V_I4(&target));
    switch (form) {
      // A deep copy, because call() clears its arguments and would otherwise free what `target`
      // still holds.
      case Form::value: {
        VARIANT copy;
        VariantInit(&copy);
        VariantCopy(&copy, &target);
        return copy;
      }
      case Form::variantReference:
        return byReference(&target);
      case Form::typedReference:
        return typed;
      case Form::typedReferenceInVariant:
        // The typed reference is kept as well, so the outer reference points at storage that
        // outlives the call.
        return byReference(&keep(typed));
    }
    // Only reached for a Form outside the enumeration.
    return typed;
  }

  // The values referred to, as they were and as they are now.
  std::string before() const { return joined(shownBefore_); }
  // Rereads each target now, so any write made through a reference shows up when compared with
  // before().
  std::string now() const {
    std::vector<std::string> shown;
    for (const VARIANT* target : targets_) shown.push_back(variantText(*target));
    return joined(shown);
  }

 private:
  // Each value is wrapped in unique_variant, which clears it when the holder goes. The unique_ptr
  // keeps its address fixed while kept_ grows.
  VARIANT& keep(VARIANT value) {
    return **kept_.emplace_back(std::make_unique<unique_variant>(value));
  }
  static std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text + "; ";
    return all;
  }

  std::vector<std::unique_ptr<unique_variant>> kept_;  // stable addresses
  std::vector<const VARIANT*> targets_;
  std::vector<std::string> shownBefore_;
};

// Every member that takes arguments answers a call whose arguments all come
// in one form as it answers the same call by value, and leaves the values
// referred to as they were.
TEST_F(Server, TakesEveryArgumentByReferenceAsByValue) {
  struct Case {
    int line;
    std::u16string_view member;
    // A function, because call() clears its arguments and each form needs fresh ones.
    std::function<std::vector<VARIANT>()> arguments;  // by value, made anew for each form
    std::string result;
    // What reading the application shows afterwards, and should.
    std::function<std::string()> effect;
    std::string expectedEffect;
  };
  const auto nothing = [] { return std::string(); };
  // The rows share one server and run in order. The SetVariableValues row relies on "r" being
  // instance 8's first variable, which the earlier row made.
  const Case cases[] = {
      {__LINE__, u"Execute", [] { return std::vector{text(u"set 7 a 1")}; }, "EMPTY",
       [&] { return variable(7, u"a"); }, "I4 1"},
      {__LINE__, u"GetVariableNames", [] { return std::vector{integer(7)}; },
       "ARRAY BSTR [0:1] {\"a\"}", nothing, ""},
      {__LINE__, u"GetVariableValueByName",
       [] {
         return std::vector{integer(1), text(u"Count")};
       },
       "I4 42", nothing, ""},
      {__LINE__, u"GetVariableValues",
       [] {
         return std::vector{integer(1), numbers({1, 0})};
       },
       "ARRAY VARIANT [0:2] {I4 42, R8 12.5}", nothing, ""},
      {__LINE__, u"SetVariableValueByName",
       [] {
         return std::vector{integer(8), text(u"r"), real(2.5)};
       },
       "EMPTY", [&] { return variable(8, u"r"); }, "R8 2.5"},
      {__LINE__, u"SetVariableValueByName",
       [] {
         // Text three characters long with a zero in the middle; the stored value must keep all
         // three.
         return std::vector{integer(8), text(u"t"), text(std::u16string_view(u"a\0b", 3))};
       },
       "EMPTY", [&] { return variable(8, u"t"); }, "BSTR \"a\\0b\""},
      {__LINE__, u"SetVariableValueByName",
       [] {
         return std::vector{integer(8), text(u"m"), matrix(VT_I2, 1, 2, {1, -2})};
       },
       "EMPTY", [&] { return variable(8, u"m"); }, "ARRAY I2 [0:1][0:2] {1, -2}"},
      {__LINE__, u"SetVariableValues",
       [] {
         return std::vector{integer(8), numbers({0}), values({boolean(true)})};
       },
       "EMPTY", [&] { return variable(8, u"r"); }, "BOOL -1"},
      {__LINE__, u"SetVarChangeNotification",
       [] {
         // Each of the four forms records this request again; the final check counts the four
         // copies.
         return std::vector{integer(8), text(u"r")};
       },
       "EMPTY", nothing, ""},
      {__LINE__, u"GetUVOVariableValues", [] { return std::vector{numbers({2})}; },
       "ARRAY VARIANT [0:1] {BSTR \"euler\"}", nothing, ""},
      {__LINE__, u"GetUVOVariableValueByName", [] { return std::vector{text(u"Solver")}; },
       "BSTR \"euler\"", nothing, ""},
  };
  // The server is kept across forms. Rows that set values simply set them again, so later forms
  // expect the same effects.
  for (Form form : kForms) {
    for (const Case& row : cases) {
      SCOPED_TRACE(::testing::Message() << "row at line " << row.line << ", " << formName(form));
      ReferencedValues referenced;
      std::vector<VARIANT> arguments;
      // `referenced` keeps every target alive until after the call and checks afterwards that none
      // was written.
      for (VARIANT value : row.arguments()) arguments.push_back(referenced.pass(value, form));
      unique_variant result;
      EXPECT_EQ(call(row.member, std::move(arguments), result.get()), S_OK) << exception_;
      EXPECT_EQ(variantText(*result), row.result);
      EXPECT_EQ(row.effect(), row.expectedEffect);
      EXPECT_EQ(referenced.now(), referenced.before()) << "nothing is written through";
    }
  }
  // One "8 r" line for each of the four forms, each ending in a newline.
  EXPECT_EQ(engineVariable(u"ChangeNotifications"),
            "BSTR \"8 r\\u000A8 r\\u000A8 r\\u000A8 r\\u000A\"");
}

// What a reference designates is stored as a copy: changing it afterwards
// changes nothing in the application.
TEST_F(Server, StoresACopyOfWhatAReferenceDesignates) {
  // Only the reference forms, since by value the server never sees the caller's storage.
  for (Form form : {Form::variantReference, Form::typedReference, Form::typedReferenceInVariant}) {
    SCOPED_TRACE(formName(form));
    ReferencedValues referenced;
    unique_variant original(matrix(VT_R8, 1, 2, {1, 2}));
    VARIANT* target = original.get();
    // Points at the array pointer inside `original`, so all three forms designate the same array.
    VARIANT typed = typedReference(VT_ARRAY | VT_R8, &V_ARRAY(target));
    VARIANT argument = form == Form::variantReference ? byReference(target)
                       : form == Form::typedReference ? typed
                                                      : byReference(&typed);
    // call() clears the argument, but a reference owns nothing, so `original` still holds the
    // array that is changed below.
    ASSERT_EQ(call(u"SetVariableValueByName", {integer(1), text(u"m"), argument}), S_OK);
    double* data = nullptr;
    SafeArrayAccessData(V_ARRAY(target), reinterpret_cast<void**>(&data));
    data[0] = 99;
    SafeArrayUnaccessData(V_ARRAY(target));
    // The stored matrix still reads 1, 2, so the server kept a copy, not the caller's array.
    EXPECT_EQ(variable(1, u"m"), "ARRAY R8 [0:1][0:2] {1, 2}");
  }
}

// Values of every scalar type, by reference, as a typed Visual Basic
// variable passes them.
TEST_F(Server, ReadsEveryScalarTypeThroughItsReference) {
  using vardelon::testing::i1VariantOf;
  using vardelon::testing::i2VariantOf;
  using vardelon::testing::r4VariantOf;
  struct Case {
    int line;
    VARIANT value;
    std::string stored;
  };
  // One row for each scalar type a typed variable can pass; each value is stored as its own type.
  Case cases[] = {
      {__LINE__, i1VariantOf(-7), "I1 -7"},         {__LINE__, i2VariantOf(300), "I2 300"},
      {__LINE__, integer(70000), "I4 70000"},       {__LINE__, r4VariantOf(0.5F), "R4 0.5"},
      {__LINE__, real(1e-3), "R8 0.001"},           {__LINE__, boolean(true), "BOOL -1"},
      {__LINE__, text(u"Speed"), "BSTR \"Speed\""},
  };
  for (Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "row at line " << row.line);
    ReferencedValues referenced;
    EXPECT_EQ(call(u"SetVariableValueByName",
                   {integer(1), text(u"v"), referenced.pass(row.value, Form::typedReference)}),
              S_OK);
    EXPECT_EQ(variable(1, u"v"), row.stored);
  }
  ReferencedValues referenced;
  // Both arguments are typed references; the I2 value 1 is read through its reference and then
  // coerced to an instance number.
  EXPECT_EQ(
      read(u"GetVariableValueByName", {referenced.pass(i2VariantOf(1), Form::typedReference),
                                       referenced.pass(text(u"Count"), Form::typedReference)}),
      "I4 42")
      << "coerced after it is read";
}

// Each kind of value, including an empty matrix and text with a zero, is stored and read back as
// it was given.
TEST_F(Server, StoresACopyOfEveryKindOfValue) {
  struct Case {
    int line;
    VARIANT value;
    std::string expected;
  };
  Case cases[] = {
      {__LINE__, real(2.25), "R8 2.25"},
      {__LINE__, integer(-7), "I4 -7"},
      {__LINE__, boolean(false), "BOOL 0"},
      {__LINE__, text(std::u16string_view(u"a\0b", 3)), "BSTR \"a\\0b\""},
      {__LINE__, matrix(VT_R8, 2, 3, {1, 2, 3, 4, 5, 6}), "ARRAY R8 [0:2][0:3] {1, 2, 3, 4, 5, 6}"},
      {__LINE__, matrix(VT_R4, 1, 2, {0.5, -1}), "ARRAY R4 [0:1][0:2] {0.5, -1}"},
      {__LINE__, matrix(VT_I1, 2, 1, {-128, 127}), "ARRAY I1 [0:2][0:1] {-128, 127}"},
      {__LINE__, matrix(VT_I2, 1, 1, {-2}), "ARRAY I2 [0:1][0:1] {-2}"},
      {__LINE__, matrix(VT_I4, 0, 0, {}), "ARRAY I4 [0:0][0:0] {}"},
      {__LINE__, matrix(VT_BOOL, 2, 2, {0, -1, 1, 0}), "ARRAY BOOL [0:2][0:2] {0, -1, 1, 0}"},
  };
  for (Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "row at line " << row.line);
    // unique_variant keeps the original, and call() clears only `copy`, so the original is freed
    // exactly once.
    unique_variant value(row.value);
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, value.get()), S_OK);
    ASSERT_EQ(call(u"SetVariableValueByName", {integer(6), text(u"v"), copy}), S_OK);
    EXPECT_EQ(variable(6, u"v"), row.expected);
  }
}

// Calls Invoke directly, so the caller alone decides what to free afterwards.
TEST_F(Server, KeepsItsCopyWhenTheCallerChangesTheOriginal) {
  unique_variant original(matrix(VT_R8, 1, 2, {1, 2}));
  DISPPARAMS params{nullptr, nullptr, 3, 0};
  // Already in rgvarg order: the value, then the name, then the instance. arguments[0] is a
  // shallow copy, and `original` still owns its array.
  VARIANT arguments[3] = {*original, text(u"m"), integer(1)};
  params.rgvarg = arguments;
  ASSERT_EQ(server_->Invoke(id(u"SetVariableValueByName"), IID_NULL, 0x400, DISPATCH_METHOD,
                            &params, nullptr, nullptr, nullptr),
            S_OK);
  // Only the name needs freeing: the integer owns nothing, and the array belongs to `original`.
  VariantClear(&arguments[1]);
  double* data = nullptr;
  SafeArrayAccessData(V_ARRAY(original.get()), reinterpret_cast<void**>(&data));
  data[0] = 99;
  SafeArrayUnaccessData(V_ARRAY(original.get()));
  EXPECT_EQ(variable(1, u"m"), "ARRAY R8 [0:1][0:2] {1, 2}");
}

TEST_F(Server, AddsNewNamesAtTheEndAndKeepsNumbers) {
  // A new name goes after the five demo variables and gets number 5.
  ASSERT_EQ(call(u"SetVariableValueByName", {integer(1), text(u"Extra"), integer(5)}), S_OK);
  // Giving an existing name a value of another type keeps its number, 0.
  ASSERT_EQ(call(u"SetVariableValueByName", {integer(1), text(u"Speed"), text(u"fast")}), S_OK);
  EXPECT_EQ(read(u"GetVariableNames", {integer(1)}),
            "ARRAY BSTR [0:6] {\"Speed\", \"Count\", \"Label\", \"Grid\", \"Enabled\", \"Extra\"}");
  EXPECT_EQ(read(u"GetVariableValues", {integer(1), numbers({5, 0})}),
            "ARRAY VARIANT [0:2] {I4 5, BSTR \"fast\"}");
}

TEST_F(Server, StoresAnEmptyValueButNoEmptyName) {
  VARIANT empty;
  VariantInit(&empty);
  // An EMPTY value is stored like any other value.
  EXPECT_EQ(call(u"SetVariableValueByName", {integer(1), text(u"Speed"), empty}), S_OK);
  EXPECT_EQ(variable(1, u"Speed"), "EMPTY");
  // An empty name raises an exception, and read() turns it into the failure text.
  EXPECT_EQ(read(u"SetVariableValueByName", {integer(1), text(u""), integer(1)}),
            "failed 0x80020009 | Vardelon.Application | instance 1: the variable's name is empty "
            "| 0x80070057");
}

// Both vectors are passed by reference, and the same position pairs a number with its value: 0
// with 1.5, 3 with the matrix.
TEST_F(Server, SetsValuesByNumberAllOrNothing) {
  unique_variant numbersVector(numbers({0, 3}));
  unique_variant valuesVector(values({real(1.5), matrix(VT_I4, 1, 2, {7, 8})}));
  EXPECT_EQ(call(u"SetVariableValues",
                 {integer(1), byReference(numbersVector.get()), byReference(valuesVector.get())}),
            S_OK);
  EXPECT_EQ(variable(1, u"Speed"), "R8 1.5");
  EXPECT_EQ(variable(1, u"Grid"), "ARRAY I4 [0:1][0:2] {7, 8}");

  // Unequal counts are refused with the count of each side.
  EXPECT_EQ(read(u"SetVariableValues", {integer(1), numbers({1, 2, 4}), values({integer(0)})}),
            "failed 0x80020009 | Vardelon.Application | instance 1: 3 variable numbers and 1 "
            "value, and each number needs its value | 0x80070057");
  EXPECT_EQ(read(u"SetVariableValues", {integer(1), numbers({1}), values({})}),
            "failed 0x80020009 | Vardelon.Application | instance 1: 1 variable number and 0 "
            "values, and each number needs its value | 0x80070057");
  // Number 1 is valid but 5 is not, and the whole call fails. The check of Count below shows
  // nothing was stored before the bad number was found.
  EXPECT_EQ(read(u"SetVariableValues",
                 {integer(1), numbers({1, 5, 6}), values({integer(0), integer(0), integer(0)})}),
            "failed 0x80020009 | Vardelon.Application | instance 1 has no variable number 5 | "
            "0x8002000b");
  EXPECT_EQ(variable(1, u"Count"), "I4 42");
  // Two empty vectors are a valid call that sets nothing.
  EXPECT_EQ(call(u"SetVariableValues", {integer(1), numbers({}), values({})}), S_OK);
}

TEST_F(Server, RecordsChangeNotificationRequests) {
  EXPECT_EQ(call(u"SetVarChangeNotification", {integer(1), text(u"Speed")}), S_OK);
  EXPECT_EQ(call(u"SetVarChangeNotification", {integer(2), text(u"Other")}), S_OK);
  // Each request is kept as "<instance> <name>" plus a newline, in the order made, for any
  // instance or name.
  EXPECT_EQ(engineVariable(u"ChangeNotifications"), "BSTR \"1 Speed\\u000A2 Other\\u000A\"");
}

TEST_F(Server, ReadsEngineLevelVariables) {
  EXPECT_EQ(read(u"GetUVOVariableNames"),
            "ARRAY BSTR [0:7] {\"Time\", \"StepSize\", \"Solver\", \"LastError\", \"WindowState\", "
            "\"Visible\", \"ChangeNotifications\"}");
  EXPECT_EQ(engineVariable(u"Solver"), "BSTR \"euler\"");
  EXPECT_EQ(engineVariable(u"Nothing"),
            "failed 0x80020009 | Vardelon.Application | the engine has no variable \"Nothing\" | "
            "0x80020006");
  unique_variant vector(numbers({1, 7, 0}));
  // Number 1 is StepSize and 0 is Time; 7 is past the seven engine variables and gives EMPTY.
  EXPECT_EQ(read(u"GetUVOVariableValues", {byReference(vector.get())}),
            "ARRAY VARIANT [0:3] {R8 0.01, EMPTY, R8 0}");
}

TEST_F(Server, ExecutesScripts) {
  // A script runs its lines in order. `byte:` gives the matrix element type, here I1.
  EXPECT_EQ(call(u"Execute", {text(u"set 9 a 1\nuvo Time 3.5\nset 9 b byte:[[1, -2]]")}), S_OK);
  EXPECT_EQ(exception_, "");
  EXPECT_EQ(variable(9, u"a"), "I4 1");
  EXPECT_EQ(variable(9, u"b"), "ARRAY I1 [0:1][0:2] {1, -2}");
  EXPECT_EQ(engineVariable(u"Time"), "R8 3.5");
  // An empty script succeeds and does nothing.
  EXPECT_EQ(call(u"Execute", {text(u"")}), S_OK);
  // Escapes inside script text give a zero character and é in the stored value.
  EXPECT_EQ(call(u"Execute", {text(u"uvo Nul \"a\\0b\\u00e9\"")}), S_OK);
  EXPECT_EQ(engineVariable(u"Nul"), "BSTR \"a\\0b\\u00E9\"");
}

// A server object in a folder of its own, for the tests that open files.
class ServerWithFiles : public Server {
 protected:
  // Writes bytes as given, with no newline translation, and returns the path in the form the
  // server takes.
  std::u16string writeFile(std::string_view name, std::string_view text) {
    const std::filesystem::path file = folder_ / std::string(name);
    std::ofstream(file, std::ios::binary) << text;
    return path(name);
  }
  // The path is built as UTF-8 and then converted, so a file name such as modèle.model reaches the
  // server as UTF-16.
  std::u16string path(std::string_view name) {
    return automation::utf8ToUtf16(folder_.string() + "/" + std::string(name));
  }

  // The folder goes first, while the base class still has to release the server and check for
  // leaks.
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    Server::TearDown();
  }

  // Named after the process id, so test runs in separate processes do not share files.
  std::filesystem::path folder_ = [] {
    auto folder = std::filesystem::path(::testing::TempDir()) /
                  ("simulator-server-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
  }();
};

TEST_F(ServerWithFiles, FailedCommandsRaiseAnExceptionThatSaysWhy) {
  const std::string folder = folder_.string();
  writeFile("faulty.model", "var a 1\nvar b int:[[1], [2, 3]]\n");
  writeFile("good.model", "var a 1\n");
  // good.model opens as instance 2 and is then rewritten with an unclosed quote, so that
  // instance's Reload below fails.
  ASSERT_EQ(read(u"Open", {text(path("good.model"))}), "I4 2");
  writeFile("good.model", "var b 2\nvar a \"open\n");
  struct Case {
    int line;
    std::u16string_view member;
    std::vector<VARIANT> arguments;
    std::string exception;
  };
  const std::string source = "Vardelon.Application | ";
  // The server keeps the whole path, embedded zero included, and shows it in its message; no such
  // file exists.
  const std::string zeroInName = "/good.model" + std::string(1, '\0') + "x";
  Case cases[] = {
      {__LINE__,
       u"Execute",
       {text(u"set 9 a 1\nbogus")},
       source + "line 2: unknown command \"bogus\" | 0x80070057"},
      {__LINE__,
       u"Execute",
       {text(u"var x 1")},
       source +
           "line 1: var sets a variable of the model being loaded, and only a model file has one: "
           "use set <instance> <name> <value> | 0x80070057"},
      {__LINE__,
       u"Execute",
       {text(u"uvo x byte:300")},
       source + "line 1: \"300\" is out of range for byte (-128 to 127) | 0x80070057"},
      {__LINE__,
       u"Execute",
       {text(u"uvo x \"" + std::u16string(kLongestLine, u'\u00e9') + u"\"")},
       source + "line 1: longer than 1048576 bytes | 0x80070057"},
      {__LINE__,
       u"Open",
       {text(path("missing.model"))},
       source + "cannot read " + folder + "/missing.model | 0x80070002"},
      {__LINE__,
       u"Open",
       {text(path("faulty.model"))},
       source + folder +
           "/faulty.model: line 2: the rows of a matrix must have the same length: row 2 has 2, "
           "row 1 has 1 | 0x80070057"},
      {__LINE__,
       u"Open",
       {text(path("good.model") + u'\0' + u"x")},
       source + "cannot read " + folder + zeroInName + " | 0x80070002"},
      {__LINE__,
       u"Reload",
       {integer(2)},
       source + folder + "/good.model: line 2: text without its closing '\"' | 0x80070057"},
  };
  // Every row must fail with DISP_E_EXCEPTION, raise exactly the expected record and leave the
  // result EMPTY.
  for (Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "row at line " << row.line);
    unique_variant result;
    EXPECT_EQ(call(row.member, std::move(row.arguments), result.get()), DISP_E_EXCEPTION);
    EXPECT_EQ(exception_, row.exception);
    EXPECT_EQ(V_VT(result.get()), VT_EMPTY);
  }
  // The script that set "a" in instance 9 and then hit "bogus" left instance 9 with no names, so a
  // faulty script applies none of its lines.
  EXPECT_EQ(read(u"GetVariableNames", {integer(9)}), "ARRAY BSTR [0:0] {}")
      << "the faulty script changed nothing";
  // Instance 2 keeps what it loaded before the faulty reload.
  EXPECT_EQ(variable(2, u"a"), "I4 1") << "the faulty reload changed nothing";
  // LastError holds the message of the last failed command without the source; its quote is shown
  // escaped.
  EXPECT_EQ(engineVariable(u"LastError"),
            "BSTR \"" + folder + "/good.model: line 2: text without its closing '\\u0022'\"");
}

TEST_F(ServerWithFiles, FailedCommandsNeedNoExceptionRecord) {
  VARIANT argument = text(u"bogus");
  DISPPARAMS params{&argument, nullptr, 1, 0};
  // Even with no exception record to fill, a failed command still reports DISP_E_EXCEPTION.
  EXPECT_EQ(server_->Invoke(id(u"Execute"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                            nullptr, nullptr, nullptr),
            DISP_E_EXCEPTION);
  VariantClear(&argument);
}

TEST_F(ServerWithFiles, OpensModelsIntoNewInstancesAndReloadsThem) {
  // Besides the new instance, a model file can set variables of another instance, here 4.
  writeFile("modèle.model", "var Mass 1.5\nset 4 Other float:2\n");
  EXPECT_EQ(read(u"Open", {text(path("modèle.model"))}), "I4 2");
  EXPECT_EQ(variable(2, u"Mass"), "R8 1.5");
  EXPECT_EQ(variable(4, u"Other"), "R4 2");
  // The second open gives 5, not 3, once the model's own line has taken instance 4.
  EXPECT_EQ(read(u"Open", {text(path("modèle.model"))}), "I4 5") << "instance 4 is in use";

  writeFile("modèle.model", "var Mass int:[[2, 5]]\n");
  EXPECT_EQ(call(u"Reload", {integer(2)}), S_OK);
  EXPECT_EQ(variable(2, u"Mass"), "ARRAY I4 [0:1][0:2] {2, 5}");
  // Instance 5 opened the same file but keeps its earlier value, since only instance 2 was
  // reloaded.
  EXPECT_EQ(variable(5, u"Mass"), "R8 1.5") << "each instance reloads on its own";
  // An instance made by a script, not from a file, cannot be reloaded, and the failure also lands
  // in LastError.
  EXPECT_EQ(read(u"Reload", {integer(3)}),
            "failed 0x80020009 | Vardelon.Application | instance 3 was not loaded from a model "
            "file | 0x80070057");
  EXPECT_EQ(engineVariable(u"LastError"), "BSTR \"instance 3 was not loaded from a model file\"");
}

TEST_F(Server, PublishesWindowCommands) {
  struct Case {
    std::u16string_view member;
    std::string windowState;
  };
  const Case cases[] = {{u"MaximizeMainWindow", "BSTR \"maximized\""},
                        {u"MinimizeMainWindow", "BSTR \"minimized\""},
                        {u"RestoreMainWindow", "BSTR \"normal\""}};
  // Each command sets WindowState to its own word, whatever the state was before.
  for (const Case& row : cases) {
    EXPECT_EQ(call(row.member, {}), S_OK);
    EXPECT_EQ(engineVariable(u"WindowState"), row.windowState);
  }
  // The window starts hidden; only Show makes Visible true.
  EXPECT_EQ(engineVariable(u"Visible"), "BOOL 0");
  EXPECT_EQ(call(u"Show", {}), S_OK);
  EXPECT_EQ(engineVariable(u"Visible"), "BOOL -1");
}

TEST_F(Server, AnswersWithoutAResultPointer) {
  // With no place for a result, calls that have one still succeed.
  EXPECT_EQ(call(u"GetVariableNames", {integer(1)}, nullptr), S_OK);
  EXPECT_EQ(call(u"Version", {}, nullptr, DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(call(u"GetVariableValues", {integer(1), numbers({0, 1})}, nullptr), S_OK);
}

TEST_F(Server, ObjectsShareTheRunningApplication) {
  IDispatch* second = createServer();
  ASSERT_NE(second, nullptr);
  // A second object, distinct from the first, that writes into the same application.
  EXPECT_NE(second, server_);
  ASSERT_EQ(call(u"SetVariableValueByName", {integer(1), text(u"Speed"), integer(3)}, nullptr,
                 DISPATCH_METHOD, second),
            S_OK);
  EXPECT_EQ(variable(1, u"Speed"), "I4 3");
  second->Release();
}

TEST_F(Server, QuitEndsTheApplicationForEveryObject) {
  IDispatch* second = createServer();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(call(u"Execute", {text(u"set 1 Speed 0")}), S_OK);
  // After Quit every object, not only the one that called it, answers kApplicationGone.
  EXPECT_EQ(call(u"Quit", {}), S_OK);

  EXPECT_EQ(call(u"Show", {}), kApplicationGone);
  unique_variant result;
  EXPECT_EQ(call(u"Version", {}, result.get(), DISPATCH_PROPERTYGET, second), kApplicationGone);
  second->Release();

  // Once both objects are released, a new object gets a new application with the demo values back.
  server_->Release();
  server_ = createServer();
  ASSERT_NE(server_, nullptr);
  EXPECT_EQ(variable(1, u"Speed"), "R8 12.5") << "a new application with the demo variables";
}

TEST_F(Server, StartsAfreshOnceEveryClientLetGo) {
  ASSERT_EQ(call(u"Execute", {text(u"set 1 Speed 0")}), S_OK);
  // Releasing the only object ends the application, so the value set above is gone.
  server_->Release();
  server_ = createServer();
  ASSERT_NE(server_, nullptr);
  EXPECT_EQ(variable(1, u"Speed"), "R8 12.5");
}

TEST_F(Server, AnswersOnlyItsOwnInterfaces) {
  // A non-null start shows that the refused query wrote null to the output.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(server_->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(server_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  UINT count = 7;
  EXPECT_EQ(server_->GetTypeInfoCount(&count), S_OK);
  // The server offers no type information.
  EXPECT_EQ(count, 0u);
}

TEST(ClassObject, MakesServersForItsOwnClassOnly) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Vardelon.Application", &clsid), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // Passing an outer unknown asks for aggregation, which the factory refuses; the output is set to
  // null.
  IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  factory->Release();

  CLSID other = clsid;
  // Flipping one bit gives a CLSID that the registration file does not name.
  other.Data1 ^= 1;
  EXPECT_EQ(CoGetClassObject(other, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            REGDB_E_CLASSNOTREG);
  CoUninitialize();
}

// DllCanUnloadNow of the module that class activation loaded.
HRESULT loadedModuleCanUnloadNow() {
  // RTLD_NOLOAD finds only a module that is already loaded, and gives E_UNEXPECTED here if
  // activation never loaded it. dlclose drops the reference this dlopen added.
  void* module = dlopen("libvardelon_simulator.so", RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return E_UNEXPECTED;
  using CanUnloadNow = HRESULT (*)();
  const auto canUnloadNow = reinterpret_cast<CanUnloadNow>(dlsym(module, "DllCanUnloadNow"));
  const HRESULT hr = canUnloadNow == nullptr ? E_UNEXPECTED : canUnloadNow();
  dlclose(module);
  return hr;
}

TEST(ClassObject, KeepsTheModuleWhileAClientHoldsAnObjectOrALock) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IDispatch* server = createServer();
  ASSERT_NE(server, nullptr);
  // While an object exists the module must stay; once it is released the module may unload.
  EXPECT_EQ(loadedModuleCanUnloadNow(), S_FALSE);
  server->Release();
  EXPECT_EQ(loadedModuleCanUnloadNow(), S_OK);

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Vardelon.Application", &clsid), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // A lock keeps the module as long as an object does, and unlocking lets it go again.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(loadedModuleCanUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(loadedModuleCanUnloadNow(), S_OK);
  factory->Release();
  CoUninitialize();
}

}  // namespace
}  // namespace vardelon::simulator
