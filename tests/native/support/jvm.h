// The JVM the native suites run in: created once per test binary.
#pragma once

#include <jni.h>

namespace vardelon::testing {

// The calling thread's JNIEnv; the first call creates the JVM.
JNIEnv* jniEnv();

// A thread attached to the embedded JVM for as long as this lives.
struct AttachedThread {
  JNIEnv* env = jniEnv();
  AttachedThread() = default;
  AttachedThread(const AttachedThread&) = delete;
  AttachedThread& operator=(const AttachedThread&) = delete;
  ~AttachedThread() {
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    vm->DetachCurrentThread();
  }
};

}  // namespace vardelon::testing
