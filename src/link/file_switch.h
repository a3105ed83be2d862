// The file a switch of the library names: the system property, else, for
// hosts without one, the environment variable. Empty when neither is set.
#pragma once

#include <jni.h>

#include <string>

namespace vardelon {

std::string switchFileName(JNIEnv* env, const char* property, const char* variable);

}  // namespace vardelon
