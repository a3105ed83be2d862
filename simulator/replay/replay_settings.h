// Where a replay is asked for: in the environment of the process that loads
// the simulator, or else in the simulator's registration, which reaches a
// local server that COM starts with an environment of its own:
//
//   VARDELON_SIMULATOR_REPLAY=<recording>, VARDELON_SIMULATOR_REPLAY_MODE,
//   VARDELON_SIMULATOR_REPLAY_REPORT
//
//   [HKEY_CLASSES_ROOT\CLSID\{simulator's CLSID}\Replay]
//   @="<recording>"
//   "Mode"="strict" or "key"
//   "Report"="<file>"
//
// Relative paths are taken from the working directory of the simulator's
// process.
#pragma once

#include <string>

namespace vardelon::simulator {

struct ReplaySettings {
  std::string recording;   // empty when no replay is asked for
  std::string mode;        // empty: strict
  std::string report;      // empty: no report
  std::string modeOrigin;  // where the mode was read, for a message about it
};

ReplaySettings replaySettings();

}  // namespace vardelon::simulator
