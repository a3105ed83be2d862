// The short name of an automation type that diagnostic text shows: "I4",
// "R8", "BSTR", ... for the types the library converts and EMPTY and NULL.
#pragma once

#include "platform/automation.h"

namespace vardelon::value_text {

// The name of `type` (its flags included: VT_ARRAY | VT_I4 is not I4), or
// null for a type without one.
const char* typeName(VARTYPE type);

}  // namespace vardelon::value_text
