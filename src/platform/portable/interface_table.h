// The class object of CLSID_StdGlobalInterfaceTable, which class activation
// serves before any registration.
#pragma once

#include "com.h"

namespace automation {

// Lives as long as the process; references on it need no balance.
IUnknown* interfaceTableClassObject();

}  // namespace automation
