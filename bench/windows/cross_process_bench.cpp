// The library's cost where the application really runs: in a process of its
// own, so that every call crosses COM's marshalling. This Windows program,
// run under Wine by bench/windows/run.sh, loads VardelonLink.dll as a JVM
// would, drives it through the tests' fake JNI environment against
// vardelon_simulator.exe registered as a local server, and times each export
// against a bare Invoke of the same member, with the same value, through the
// same kind of proxy to the same server process. It prints a Markdown table
// of the medians and their ratio (library / bare Invoke). The rows run on
// the thread that connected, in the multithreaded apartment; two more run
// `version` on threads of their own: another thread of that apartment, and
// a single-threaded apartment, where the library takes a pointer from the
// Global Interface Table for each call and the bare client Invokes through
// one taken from there once.
//
// usage: cross_process_bench.exe VARDELONLINK_DLL [SECONDS_PER_ROW]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "bare_client.h"
#include "fake_jni_env.h"
#include "link/arguments.h"
#include "paired_timing.h"
#include "platform/holders.h"
#include "server_process.h"
#include "vardelon_link_module.h"

namespace vardelon::wine {
namespace {

// Instance kValues holds a double, a text and the matrix; instance kNumbered
// holds only the kNumberedCount doubles that variableValues reads by number.
constexpr jint kValues = 3;
constexpr jint kNumbered = 4;
constexpr int kNumberedCount = 100;
constexpr int kMatrixSide = 1000;
constexpr double kScalar = 2.5;
constexpr wchar_t kText[] = L"step response, second order";

std::u16string javaText(const wchar_t* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The matrix's element at (row, column): every element different.
double matrixElement(int row, int column) {
  return row * kMatrixSide + column + 0.25;
}

// A VT_R8 SAFEARRAY of kMatrixSide x kMatrixSide in row order, as the
// library makes one from a double[][].
SAFEARRAY* newMatrix() {
  SAFEARRAYBOUND bounds[] = {{kMatrixSide, 0}, {kMatrixSide, 0}};
  SAFEARRAY* matrix = SafeArrayCreate(VT_R8, 2, bounds);
  if (matrix == nullptr) return nullptr;
  for (LONG row = 0; row < kMatrixSide; ++row) {
    for (LONG column = 0; column < kMatrixSide; ++column) {
      LONG at[] = {row, column};
      double element = matrixElement(row, column);
      SafeArrayPutElement(matrix, at, &element);
    }
  }
  return matrix;
}

// The same matrix as Java's double[][], made through JNI calls alone.
jobjectArray newJavaMatrix(JNIEnv* env) {
  jobjectArray matrix = env->NewObjectArray(kMatrixSide, env->FindClass("[D"), nullptr);
  std::vector<jdouble> elements(kMatrixSide);
  for (int row = 0; row < kMatrixSide; ++row) {
    for (int column = 0; column < kMatrixSide; ++column) {
      elements[column] = matrixElement(row, column);
    }
    jdoubleArray javaRow = env->NewDoubleArray(kMatrixSide);
    env->SetDoubleArrayRegion(javaRow, 0, kMatrixSide, elements.data());
    env->SetObjectArrayElement(matrix, row, javaRow);
  }
  return matrix;
}

jintArray newJavaNumbers(JNIEnv* env) {
  std::vector<jint> numbers(kNumberedCount);
  for (int i = 0; i < kNumberedCount; ++i) numbers[i] = i;
  jintArray array = env->NewIntArray(kNumberedCount);
  env->SetIntArrayRegion(array, 0, kNumberedCount, numbers.data());
  return array;
}

VARIANT doubleArgument(double value) {
  VARIANT argument;
  VariantInit(&argument);
  V_VT(&argument) = VT_R8;
  V_R8(&argument) = value;
  return argument;
}

VARIANT matrixArgument(SAFEARRAY* matrix) {
  VARIANT argument;
  VariantInit(&argument);
  V_VT(&argument) = VT_ARRAY | VT_R8;
  V_ARRAY(&argument) = matrix;
  return argument;
}

// The rows, each a library call and its bare Invoke, over one connection
// of the library and one bare client.
class Rows {
 public:
  Rows(const VardelonLinkModule& link, BareClient& bare)
      : link_(link),
        bare_(bare),
        version_(bare.member(L"Version")),
        get_(bare.member(L"GetVariableValueByName")),
        getByNumber_(bare.member(L"GetVariableValues")),
        set_(bare.member(L"SetVariableValueByName")),
        scalarName_(SysAllocString(L"Scalar")),
        textName_(SysAllocString(L"Title")),
        matrixName_(SysAllocString(L"Grid")),
        text_(SysAllocString(kText)),
        matrix_(newMatrix()) {
    SAFEARRAYBOUND bounds = {kNumberedCount, 0};
    SAFEARRAY* numbers = SafeArrayCreate(VT_I4, 1, &bounds);
    for (LONG i = 0; i < kNumberedCount; ++i) SafeArrayPutElement(numbers, &i, &i);
    V_VT(numbers_.get()) = VT_ARRAY | VT_I4;
    V_ARRAY(numbers_.get()) = numbers;
  }

  // The server's variables, written by the bare client; false when it refused.
  bool serve() {
    bool served = set(kValues, scalarName_.get(), doubleArgument(kScalar)) &&
                  set(kValues, textName_.get(), textArgument(text_.get())) &&
                  set(kValues, matrixName_.get(), matrixArgument(matrix_.get()));
    for (int i = 0; served && i < kNumberedCount; ++i) {
      unique_bstr name(SysAllocString((L"Value" + std::to_wstring(i)).c_str()));
      served = set(kNumbered, name.get(), doubleArgument(i + 0.5));
    }
    return served;
  }

  // `version` on the calling thread, against `client`'s bare Invoke.
  TimedPair versionPair(std::string name, BareClient& client) {
    return {
        std::move(name),
        [this](FakeJniEnv& fake) {
          return [this, &fake] {
            const std::u16string* version = fake.textOf(link_.version(fake.env(), nullptr));
            return version != nullptr && !version->empty() && *version != u"?";  // "?": failed
          };
        },
        [this, &client] { return bareGet(client, version_, {}, VT_BSTR, DISPATCH_PROPERTYGET); }};
  }

  std::vector<TimedPair> pairs() {
    return {
        versionPair("`version`", bare_),
        {"`variableValue`, a double",
         [this](FakeJniEnv& fake) {
           jstring name = fake.newJavaString(u"Scalar");
           return [this, &fake, name] {
             const FakeObject* value =
                 fake.objectOf(link_.variableValue(fake.env(), nullptr, kValues, name));
             return value != nullptr && value->boxed.d == kScalar;
           };
         },
         [this] { return bareGetVariable(scalarName_.get(), VT_R8); }},
        {"`variableValues`, " + std::to_string(kNumberedCount) + " numbers",
         [this](FakeJniEnv& fake) {
           jintArray numbers = newJavaNumbers(fake.env());
           return [this, &fake, numbers] {
             const FakeObject* values =
                 fake.objectOf(link_.variableValues(fake.env(), nullptr, kNumbered, numbers));
             return values != nullptr && values->length() == kNumberedCount;
           };
         },
         [this] {
           VARIANTARG arguments[] = {byReference(*numbers_), integerArgument(kNumbered)};
           return bareGet(bare_, getByNumber_, arguments, VT_ARRAY | VT_VARIANT);
         }},
        {"`setVariableValue`, a String",
         [this](FakeJniEnv& fake) {
           jstring name = fake.newJavaString(u"Title");
           jstring text = fake.newJavaString(javaText(kText));
           return [this, &fake, name, text] {
             link_.setVariableValue(fake.env(), nullptr, kValues, name, text);
             return true;
           };
         },
         [this] { return set(kValues, textName_.get(), textArgument(text_.get())); }},
        {"`variableValue`, " + matrixSize() + " doubles",
         [this](FakeJniEnv& fake) {
           jstring name = fake.newJavaString(u"Grid");
           return [this, &fake, name] {
             const FakeObject* matrix =
                 fake.objectOf(link_.variableValue(fake.env(), nullptr, kValues, name));
             return matrix != nullptr && matrix->className == "[[D" &&
                    matrix->length() == kMatrixSide;
           };
         },
         [this] { return bareGetVariable(matrixName_.get(), VT_ARRAY | VT_R8); }},
        {"`setVariableValue`, " + matrixSize() + " doubles",
         [this](FakeJniEnv& fake) {
           jstring name = fake.newJavaString(u"Grid");
           jobjectArray matrix = newJavaMatrix(fake.env());
           return [this, &fake, name, matrix] {
             link_.setVariableValue(fake.env(), nullptr, kValues, name, matrix);
             return true;
           };
         },
         [this] { return set(kValues, matrixName_.get(), matrixArgument(matrix_.get())); }},
    };
  }

  // What the library's writes left on the server: the text and the matrix
  // as the bare client wrote them.
  bool writesArrived() {
    unique_variant text, matrix;
    if (!bareGetInto(textName_.get(), text) || !bareGetInto(matrixName_.get(), matrix)) {
      return false;
    }
    if (V_VT(text.get()) != VT_BSTR || std::wcscmp(V_BSTR(text.get()), kText) != 0) return false;
    if (V_VT(matrix.get()) != (VT_ARRAY | VT_R8)) return false;
    LONG last[] = {kMatrixSide - 1, kMatrixSide - 1};
    double element = 0;
    return SUCCEEDED(SafeArrayGetElement(V_ARRAY(matrix.get()), last, &element)) &&
           element == matrixElement(kMatrixSide - 1, kMatrixSide - 1);
  }

 private:
  static std::string matrixSize() {
    return std::to_string(kMatrixSide) + "x" + std::to_string(kMatrixSide);
  }

  bool set(jint instance, BSTR name, VARIANT value) {
    VARIANTARG arguments[] = {value, textArgument(name), integerArgument(instance)};
    return SUCCEEDED(bare_.invoke(set_, arguments, nullptr));
  }

  bool bareGetInto(BSTR name, unique_variant& value) {
    VARIANTARG arguments[] = {textArgument(name), integerArgument(kValues)};
    return SUCCEEDED(bare_.invoke(get_, arguments, value.get()));
  }

  bool bareGetVariable(BSTR name, VARTYPE expected) {
    unique_variant value;
    return bareGetInto(name, value) && V_VT(value.get()) == expected;
  }

  static bool bareGet(BareClient& client, DISPID member, std::span<VARIANTARG> arguments,
                      VARTYPE expected, WORD flags = DISPATCH_METHOD) {
    unique_variant value;
    return SUCCEEDED(client.invoke(member, arguments, value.get(), flags)) &&
           V_VT(value.get()) == expected;
  }

  const VardelonLinkModule& link_;
  BareClient& bare_;
  DISPID version_, get_, getByNumber_, set_;
  unique_bstr scalarName_, textName_, matrixName_, text_;
  unique_safearray matrix_;
  unique_variant numbers_;
};

std::string microseconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value < 100 ? "%.1f us" : "%.0f us", value);
  return text;
}

// One row of the table; false when a call failed.
bool printRow(const std::string& name, const PairTiming& timing) {
  std::printf("| %s | %s | %s | %.2f | %.2f | %.2f-%.2f (%d pairs) |%s\n", name.c_str(),
              microseconds(timing.libraryMicroseconds).c_str(),
              microseconds(timing.bareMicroseconds).c_str(), timing.ratio, timing.fastestTenthRatio,
              timing.lowerQuartileRatio, timing.upperQuartileRatio, timing.pairs,
              timing.failed ? " FAILED: a call failed" : "");
  std::fflush(stdout);
  return !timing.failed;
}

DWORD WINAPI runWork(LPVOID work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

// Runs `work` on a new thread and waits for it to end (MinGW's win32-thread
// compilers have no std::thread).
void onNewThread(const std::function<void()>& work) {
  HANDLE thread =
      CreateThread(nullptr, 0, runWork, const_cast<std::function<void()>*>(&work), 0, nullptr);
  if (thread == nullptr) return;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// `version` timed on a new thread in the apartment `model` gives it, the
// bare side through the shared object's pointer for that apartment.
PairTiming timeOnThread(Rows& rows, DWORD model, DWORD shared, const std::string& name,
                        double seconds) {
  PairTiming timing;
  timing.failed = true;
  onNewThread([&] {
    CoInitializeEx(nullptr, model);
    {
      BareClient here;
      if (here.openShared(shared)) timing = timePair(rows.versionPair(name, here), seconds);
    }
    CoUninitialize();
  });
  return timing;
}

// The table; false when a call failed.
bool timeRows(Rows& rows, BareClient& bare, double seconds) {
  std::printf(
      "| operation | library | bare `Invoke` | ratio | fastest tenths' ratio | pairs' ratios, "
      "middle half |\n");
  std::printf("|---|--:|--:|--:|--:|--:|\n");
  bool allSucceeded = true;
  for (const TimedPair& pair : rows.pairs()) {
    allSucceeded = printRow(pair.name, timePair(pair, seconds)) && allSucceeded;
  }
  const DWORD shared = bare.share();
  struct OtherThread {
    DWORD model;
    const char* name;
  };
  for (const OtherThread& thread :
       {OtherThread{COINIT_MULTITHREADED, "`version` from another MTA thread"},
        OtherThread{COINIT_APARTMENTTHREADED,
                    "`version` from an STA thread, pointer from the GIT"}}) {
    allSucceeded =
        printRow(thread.name, timeOnThread(rows, thread.model, shared, thread.name, seconds)) &&
        allSucceeded;
  }
  return allSucceeded;
}

int run(const wchar_t* dll, double seconds) {
  VardelonLinkModule link;
  if (!loadVardelonLink(dll, link)) return 1;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  FakeJniEnv fake;
  BareClient bare;
  if (!link.connect(fake.env(), nullptr) || !bare.open()) {
    std::printf("no \"Vardelon.Application\" to connect to: is the local server registered?\n");
    return 1;
  }
  if (serverProcesses().size() != 1 || GetModuleHandleW(L"vardelon_simulator.dll") != nullptr) {
    std::printf("the server does not run in one process of its own\n");
    return 1;
  }
  std::printf(
      "%s: VardelonLink.dll against vardelon_simulator.exe in a process of its own; "
      "wall time per call, medians over the pairs\n\n",
      sizeof(void*) == 4 ? "x86" : "x64");
  bool succeeded = false;
  {
    Rows rows(link, bare);
    if (!rows.serve()) {
      std::printf("the server refused the benchmark's variables\n");
      return 1;
    }
    succeeded = timeRows(rows, bare, seconds);
    if (!rows.writesArrived()) {
      std::printf("the library's writes did not arrive as written\n");
      succeeded = false;
    }
  }
  // quit ends the server's process, which under Wine a disconnect alone
  // leaves running (the Global Interface Table's reference stays).
  link.quit(fake.env(), nullptr);
  return succeeded ? 0 : 1;
}

}  // namespace
}  // namespace vardelon::wine

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) {
    std::printf("usage: cross_process_bench.exe VARDELONLINK_DLL [SECONDS_PER_ROW]\n");
    return 2;
  }
  const double seconds = argc == 3 ? _wtof(argv[2]) : 0;
  return vardelon::wine::run(argv[1], seconds > 0 ? seconds : 10);
}
