// The library called from threads in every kind of COM apartment, against
// the simulator as a local server: Windows and Wine let a pointer be used
// only in the apartment it was obtained in, so every call that crosses one
// shows whether the library takes a pointer fit for its caller.
#pragma once

#include "host_report.h"
#include "vardelon_link_module.h"

namespace vardelon::wine {

void checkAcrossApartments(HostReport& report, const VardelonLinkModule& link);

}  // namespace vardelon::wine
