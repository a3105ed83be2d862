#include "link/file_switch.h"

#include <cstdlib>

#include "link/local_ref.h"

namespace vardelon {

std::string switchFileName(JNIEnv* env, const char* property, const char* variable) {
  std::string name;
  if (env != nullptr && !env->ExceptionCheck()) {
    const local_ref system(env, env->FindClass("java/lang/System"));
    jmethodID getProperty = system
                                ? env->GetStaticMethodID(system.get(), "getProperty",
                                                         "(Ljava/lang/String;)Ljava/lang/String;")
                                : nullptr;
    if (getProperty != nullptr) {
      const local_ref key(env, env->NewStringUTF(property));
      auto* found =
          static_cast<jstring>(env->CallStaticObjectMethod(system.get(), getProperty, key.get()));
      // Checked before any other call, as the JNI's rules want.
      const bool threw = env->ExceptionCheck();
      const local_ref value(env, found);
      if (value && !threw) {
        const char* utf = env->GetStringUTFChars(value.get(), nullptr);
        if (utf != nullptr) name = utf;
        env->ReleaseStringUTFChars(value.get(), utf);
      }
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
  }
  if (name.empty()) {
    if (const char* fromEnvironment = std::getenv(variable)) name = fromEnvironment;
  }
  return name;
}

}  // namespace vardelon
