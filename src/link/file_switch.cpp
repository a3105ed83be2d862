/*
 * Reads a switch from a Java system property through System.getProperty, or from an environment
 * variable when the property is unset or empty, and opens the file the switch names.
 * openSwitchFile calls switchValue, then hands the path to automation::openPrivateFile. When the
 * file is refused, the diagnostic shows the path escaped to printable ASCII.
 */
#include "link/file_switch.h"

#include <cstdlib>

#include "link/diagnostic.h"
#include "link/local_ref.h"
#include "value_text/formatted_text.h"

namespace vardelon {
namespace {

// The path as one line of ASCII: any other byte as \xNN.
std::string printable(const std::string& path) {
  std::string out;
  for (const char byte : path) {
    const auto code = static_cast<unsigned char>(byte);
    // Bytes 0x20 to 0x7E are copied as they are. A tab, a newline or a byte of a UTF-8 sequence,
    // say 0xC3, becomes the four characters \xc3, so the diagnostic stays on one line.
    if (code >= 0x20 && code < 0x7F) {
      out += byte;
    } else {
      appendFormatted(out, "\\x%02x", code);
    }
  }
  return out;
}

}  // namespace

std::string switchValue(JNIEnv* env, const char* property, const char* variable) {
  std::string name;
  // Skipped while a Java exception is already pending, because most JNI calls are not allowed
  // then; the environment variable still answers.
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
    // Clears whatever the look-up raised, from FindClass onwards, so a missing property never
    // reaches the Java caller.
    if (env->ExceptionCheck()) env->ExceptionClear();
  }
  // An empty property counts as unset, so the environment variable is read in that case too.
  if (name.empty()) {
    if (const char* fromEnvironment = std::getenv(variable)) name = fromEnvironment;
  }
  return name;
}

std::FILE* openSwitchFile(JNIEnv* env, const char* property, const char* variable,
                          automation::PrivateFileUse use, const char* what) {
  const std::string path = switchValue(env, property, variable);
  if (path.empty()) return nullptr;
  std::string refusal;
  std::FILE* file = automation::openPrivateFile(path, use, refusal);
  if (file == nullptr) {
    reportDiagnostic("Cannot write the %s to %s: %s\n", what, printable(path).c_str(),
                     refusal.c_str());
  }
  return file;
}

}  // namespace vardelon
