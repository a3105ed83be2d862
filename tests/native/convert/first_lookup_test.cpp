// The classes the conversions look up once per process: a lookup that fails
// keeps nothing and the next conversion looks up again, and threads that
// convert at the same moment on first use all get whole classes. Each test
// needs a process in which nothing has looked the classes up yet: CMake runs
// each in one of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "convert_test.h"
#include "jni_interposer.h"
#include "jvm.h"
#include "threads_together.h"

namespace vardelon::testing {
namespace {

// The lookup's calls that can fail.
enum class Lookup { FindClass, GetMethodID, NewGlobalRef };

// While it lives, counts the lookup's calls and the global references made
// and deleted; the call of `failing` after `succeeding` others of its kind
// fails, and so do all later ones: FindClass and GetMethodID as when the JVM
// is out of memory, NewGlobalRef with null alone, as a JVM may.
class LookupWatch {
 public:
  explicit LookupWatch(Lookup failing = Lookup::FindClass, int succeeding = 1 << 30)
      : interposer_([&](JNINativeInterface_& table) {
          failing_ = failing;
          succeeding_ = succeeding;
          std::fill(std::begin(calls_), std::end(calls_), 0);
          globalsMade_ = globalsDeleted_ = 0;
          table.FindClass = &findClass;
          table.GetMethodID = &getMethodId;
          table.NewGlobalRef = &newGlobalRef;
          table.DeleteGlobalRef = &deleteGlobalRef;
        }) {}

  int calls(Lookup lookup) const { return calls_[static_cast<int>(lookup)]; }
  int globalsMade() const { return globalsMade_; }
  int globalsDeleted() const { return globalsDeleted_; }

 private:
  static const JNINativeInterface_& jni() { return JniInterposer::original(); }

  // Whether this call of `lookup` fails.
  static bool fails(Lookup lookup) {
    return calls_[static_cast<int>(lookup)]++ >= succeeding_ && lookup == failing_;
  }

  static jclass JNICALL findClass(JNIEnv* env, const char* name) {
    if (fails(Lookup::FindClass)) {
      throwOutOfMemory(env);
      return nullptr;
    }
    return jni().FindClass(env, name);
  }

  static jmethodID JNICALL getMethodId(JNIEnv* env, jclass type, const char* name,
                                       const char* signature) {
    if (fails(Lookup::GetMethodID)) {
      throwOutOfMemory(env);
      return nullptr;
    }
    return jni().GetMethodID(env, type, name, signature);
  }

  static jobject JNICALL newGlobalRef(JNIEnv* env, jobject reference) {
    if (fails(Lookup::NewGlobalRef)) return nullptr;
    ++globalsMade_;
    return jni().NewGlobalRef(env, reference);
  }

  static void JNICALL deleteGlobalRef(JNIEnv* env, jobject reference) {
    ++globalsDeleted_;
    jni().DeleteGlobalRef(env, reference);
  }

  static inline Lookup failing_;
  static inline int succeeding_;
  static inline int calls_[3];
  static inline int globalsMade_;
  static inline int globalsDeleted_;
  JniInterposer interposer_;
};

class FirstLookupTest : public ConvertTest {};

struct FailedLookupCase {
  int line;
  Lookup failing;
  int succeeding;
  bool toJava;  // the conversion: a double to Java, or else a String to automation
};

TEST_F(FirstLookupTest, AFailedLookupKeepsNothingAndTheNextConversionLooksUpAgain) {
  JNIEnv* env = this->env();
  const jobject text = newString(env, u"abc");
  // 20 classes, each with a global reference, and 12 methods.
  const FailedLookupCase cases[] = {
      {__LINE__, Lookup::FindClass, 0, true},    {__LINE__, Lookup::FindClass, 19, false},
      {__LINE__, Lookup::GetMethodID, 0, false}, {__LINE__, Lookup::GetMethodID, 11, true},
      {__LINE__, Lookup::NewGlobalRef, 0, true}, {__LINE__, Lookup::NewGlobalRef, 19, false},
  };
  for (const FailedLookupCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    bool converted = true;
    std::string diagnostics;
    int made = 0;
    int deleted = 0;
    {
      const LookupWatch watch(c.failing, c.succeeding);
      if (c.toJava) {
        const JavaResult result = toJava(r8VariantOf(2.5));
        converted = result.value != nullptr;
        diagnostics = result.diagnostics;
      } else {
        const VariantResult result = toVariant(text);
        converted = result.built;
        diagnostics = result.diagnostics;
      }
      EXPECT_EQ(watch.calls(c.failing), c.succeeding + 1) << "no lookup after the failed one";
      made = watch.globalsMade();
      deleted = watch.globalsDeleted();
    }
    EXPECT_FALSE(converted);
    EXPECT_EQ(diagnostics, "");
    EXPECT_EQ(takeException(env), "java.lang.OutOfMemoryError");
    EXPECT_EQ(deleted, made) << "global references of a failed lookup kept";
  }

  const jobject expected = newObject(env, "java/lang/Double", "(D)V", 2.5);
  jobject boxed = nullptr;
  {
    const LookupWatch watch;
    boxed = toJava(r8VariantOf(2.5)).value;
    EXPECT_EQ(watch.calls(Lookup::FindClass), 20) << "everything looked up again";
    EXPECT_EQ(watch.calls(Lookup::GetMethodID), 12);
    EXPECT_EQ(watch.globalsDeleted(), 0);
  }
  EXPECT_TRUE(sameJavaValue(env, expected, boxed));
  const LookupWatch watch;
  const VariantResult result = toVariant(text);
  ASSERT_EQ(V_VT(&result.value), VT_BSTR);
  toJava(r8VariantOf(2.5));
  EXPECT_EQ(watch.calls(Lookup::FindClass), 0) << "the classes found were not kept";
  EXPECT_EQ(watch.calls(Lookup::GetMethodID), 0);
}

// Each thread converts a double to Java and back, and a String, as the
// first conversions of the process.
TEST_F(FirstLookupTest, ThreadsThatConvertAtOnceOnFirstUseAllGetTheClasses) {
  constexpr int kThreads = 8;
  const std::vector<std::string> faults =
      runTogether<AttachedThread>(kThreads, [](AttachedThread& attached, int thread) {
        JNIEnv* env = attached.env;
        if (env->PushLocalFrame(16) != JNI_OK) return std::string("no local frame");
        const jobject boxed = variantToJava(env, r8VariantOf(thread + 0.5));
        const std::optional<unique_variant> back =
            boxed != nullptr ? javaToVariant(env, boxed) : std::nullopt;
        const std::optional<unique_variant> text = javaToVariant(env, newString(env, u"x"));
        std::string fault;
        if (!back || back->type() != VT_R8 || V_R8(back->get()) != thread + 0.5) {
          fault = "the double did not go to Java and back";
        } else if (!text || text->type() != VT_BSTR) {
          fault = "the String was not recognised";
        }
        env->ExceptionClear();
        env->PopLocalFrame(nullptr);
        return fault;
      });
  EXPECT_EQ(faults, std::vector<std::string>(kThreads, ""));
}

}  // namespace
}  // namespace vardelon::testing
