// Recording on against off: the same exports against the simulator, timed
// with every call written to a recording file (one formatted line and one
// flush per call) and without, in the same run.
#include <cstdio>
#include <string>

#include "benchmarks.h"
#include "com_mintova_vardelon_VardelonLink.h"
#include "jvm.h"
#include "link/call_recording.h"
#include "pair.h"
#include "server_sides.h"
#include "values.h"

namespace vardelon::bench {
namespace {

using vardelon::testing::jniEnv;

// Records to a temporary file while it lives.
class RecordingOn {
 public:
  RecordingOn() : file_(std::tmpfile()) { CallRecording::recordTo(file_); }
  RecordingOn(const RecordingOn&) = delete;
  RecordingOn& operator=(const RecordingOn&) = delete;
  ~RecordingOn() {
    CallRecording::recordTo(nullptr);
    if (file_ != nullptr) std::fclose(file_);
  }

 private:
  std::FILE* file_;
};

// `measured` once with the recording on (the library side) and once off.
template <typename Measured>
void registerRecorded(const std::string& name, Measured measured) {
  registerPair(
      "recording/" + name,
      [measured](benchmark::State& state) {
        const RecordingOn on;
        measured(state);
      },
      measured);
}

}  // namespace

void registerRecordingBenchmarks(const Simulator& simulator) {
  registerRecorded("version", [](benchmark::State& state) {
    JNIEnv* env = jniEnv();
    connectLibrary(env);
    measure(state, env,
            [&] { return Java_com_mintova_vardelon_VardelonLink_version(env, nullptr); });
  });
  registerRecorded("variableValue/R8 scalar", [](benchmark::State& state) {
    measureVariableValue(state, kValueInstance, OLESTR("Scalar"));
  });
  const Shape shape{1000, 1000};
  registerRecorded("variableValue/R8 1000x1000", [&simulator, shape](benchmark::State& state) {
    const std::u16string name = matrixVariableName("Recorded", shape);
    if (!serveMatrix(state, simulator, kMatrixInstance, name.c_str(), shape)) return;
    measureVariableValue(state, kMatrixInstance, name.c_str());
  });
}

}  // namespace vardelon::bench
