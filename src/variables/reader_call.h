// The call every reader makes. A per-instance reader and its engine-level
// twin differ only in their member and in whether `instance` goes first.
#pragma once

#include <jni.h>

#include <optional>

#include "link/server_call.h"
#include "platform/automation.h"

namespace vardelon {

// Invokes the call's member with `instance` (when there is one) and then
// `argument` (when there is one).
HRESULT invokeReader(ServerCall& call, std::optional<jint> instance, const VARIANTARG* argument,
                     VARIANT* result);

}  // namespace vardelon
