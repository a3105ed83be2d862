// Every native method but connect, called while there is no connection.
#pragma once

#include <string_view>

#include "fake_jni_env.h"
#include "host_report.h"
#include "vardelon_link_module.h"

namespace vardelon::wine {

// Every failure is first offered to the peer class's listener of
// diagnostics, the lines that standard error never hears of too; this
// environment's peer class lacks one: ExceptionCheck, FindClass,
// GetStaticMethodID, ExceptionCheck and DeleteLocalRef. None of them looks
// at the method's arguments.
inline constexpr int kOfferedToListener = 5;

// Checks each method's neutral value, its one line or none, that it leaves
// its arguments untouched (no JNI call but offering the line to the listener
// and making "?") and that the connection stays down. `when` names the moment
// in the report.
void checkEveryMethodNotConnected(HostReport& report, FakeJniEnv& fake,
                                  const VardelonLinkModule& link, std::string_view when);

}  // namespace vardelon::wine
