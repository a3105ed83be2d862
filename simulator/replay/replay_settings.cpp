#include "replay/replay_settings.h"

#include <cstdlib>

#include "platform/automation.h"
#include "value/ole_text.h"

namespace vardelon::simulator {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The string value `name` of the simulator's Replay key; empty when it is
// not there or cannot be read.
std::string registered(const OLECHAR* name) {
  const OLECHAR* key = OLESTR("CLSID\\") VARDELON_SIMULATOR_CLSID OLESTR("\\Replay");
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      bytes < sizeof(OLECHAR)) {
    return "";
  }
  OleString text(bytes / sizeof(OLECHAR), OLECHAR{0});
  if (RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return "";
  }
  // Up to the first null: the terminating one, or one the value holds.
  return toUtf8(OleStringView(text.c_str()));
}

}  // namespace

ReplaySettings replaySettings() {
  if (std::string recording = environment("VARDELON_SIMULATOR_REPLAY"); !recording.empty()) {
    return {std::move(recording), environment("VARDELON_SIMULATOR_REPLAY_MODE"),
            environment("VARDELON_SIMULATOR_REPLAY_REPORT"), "VARDELON_SIMULATOR_REPLAY_MODE"};
  }
  if (std::string recording = registered(nullptr); !recording.empty()) {
    return {std::move(recording), registered(OLESTR("Mode")), registered(OLESTR("Report")),
            "the registration's Replay\\Mode"};
  }
  return {};
}

}  // namespace vardelon::simulator
