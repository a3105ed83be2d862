// The first line of a recording: the format and its version. The library
// writes it, the simulator's replay requires it.
#pragma once

namespace vardelon::value_text {

inline constexpr char kRecordingHeader[] = "vardelon-recording 1";

}  // namespace vardelon::value_text
