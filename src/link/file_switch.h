// The switches of the library: a system property, else, for hosts without
// one, an environment variable.
#pragma once

#include <jni.h>

#include <cstdio>
#include <string>

#include "platform/private_file.h"

namespace vardelon {

// The switch's value; empty when neither is set.
std::string switchValue(JNIEnv* env, const char* property, const char* variable);

// The file the switch names, opened for the user alone (see
// platform/private_file.h); null when the switch is not set, or when the
// file is refused or cannot be opened, which is reported as the diagnostic
// "Cannot write the <what> to <path>: <why>".
std::FILE* openSwitchFile(JNIEnv* env, const char* property, const char* variable,
                          automation::PrivateFileUse use, const char* what);

}  // namespace vardelon
