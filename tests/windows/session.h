// A short, fixed session through all 21 native methods, the same wherever it
// runs: under Wine against the simulator as a server of its own while the
// library records every call, and on Linux against the simulator replaying
// that recording. One line per call on standard output,
// "<call> -> <what it returned>", so that two runs compare line by line;
// whatever the library writes goes to standard error as usual.
#pragma once

#include <string_view>

#include "fake_jni_env.h"
#include "vardelon_link_module.h"

namespace vardelon::wine {

// Runs the session; open and reload read the model at `modelPath`.
void runSession(FakeJniEnv& fake, const VardelonLinkModule& link, std::u16string_view modelPath);

}  // namespace vardelon::wine
