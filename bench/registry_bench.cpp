// The registry reader against the size of its .reg file: one ProgID lookup
// in a file of N ProgIDs, each with a subkey that a deletion at the end of
// the file removes. Reading that grows linearly shows as a flat time per key
// in the growth table, next to reading the file's bytes alone, and as pairs
// whose ratio stays near 1: one lookup among 2N or 4N keys against two or
// four lookups among N.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "benchmarks.h"
#include "growth.h"
#include "pair.h"
#include "platform/automation.h"

namespace vardelon::bench {
namespace {

constexpr std::int64_t kKeyCounts[] = {5000, 10000, 20000};
constexpr char16_t kFirstProgId[] = u"Bench.Class0";

std::string registryText(std::int64_t keys) {
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  for (std::int64_t i = 0; i < keys; ++i) {
    const std::string key = "[HKEY_CLASSES_ROOT\\Bench.Class" + std::to_string(i);
    text += key + "\\CLSID]\n@=\"{00020400-0000-0000-C000-000000000046}\"\n";
    text += key + "\\Extra]\n@=\"deleted below\"\n";
  }
  for (std::int64_t i = 0; i < keys; ++i) {
    text += "[-HKEY_CLASSES_ROOT\\Bench.Class" + std::to_string(i) + "\\Extra]\n";
  }
  return text;
}

// A scratch .reg file of `keys` ProgIDs, which AUTOMATION_REGISTRY names
// while the object lives.
class RegistryFile {
 public:
  explicit RegistryFile(std::int64_t keys)
      : path_(std::filesystem::temp_directory_path() /
              ("registry_bench_" + std::to_string(getpid()) + ".reg")) {
    std::ofstream(path_, std::ios::binary) << registryText(keys);
    if (const char* previous = std::getenv(kAutomationRegistryVariable)) previous_ = previous;
    setenv(kAutomationRegistryVariable, path_.c_str(), 1);
  }
  RegistryFile(const RegistryFile&) = delete;
  RegistryFile& operator=(const RegistryFile&) = delete;
  ~RegistryFile() {
    if (previous_) {
      setenv(kAutomationRegistryVariable, previous_->c_str(), 1);
    } else {
      unsetenv(kAutomationRegistryVariable);
    }
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> previous_;
};

bool lookUp() {
  CLSID clsid;
  return CLSIDFromProgID(kFirstProgId, &clsid) == S_OK;
}

// `lookups` lookups per iteration in a file of `keys` ProgIDs.
void measureLookups(benchmark::State& state, std::int64_t keys, int lookups) {
  const RegistryFile file(keys);
  if (!lookUp()) {
    state.SkipWithError("the ProgID was not found");
    return;
  }
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < lookups; ++i) benchmark::DoNotOptimize(lookUp());
  }
}

// The least a lookup must do: read the file's bytes.
void measureFileRead(benchmark::State& state, std::int64_t keys) {
  const RegistryFile file(keys);
  for ([[maybe_unused]] auto _ : state) {
    std::ifstream stream(file.path(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    benchmark::DoNotOptimize(bytes.data());
  }
}

}  // namespace

void registerRegistryBenchmarks() {
  for (const std::int64_t keys : kKeyCounts) {
    registerGrowth("CLSIDFromProgID", keys,
                   [keys](benchmark::State& state) { measureLookups(state, keys, 1); });
    registerGrowth("read the .reg file", keys,
                   [keys](benchmark::State& state) { measureFileRead(state, keys); });
  }
  const std::int64_t smallest = kKeyCounts[0];
  for (const std::int64_t keys : kKeyCounts) {
    if (keys == smallest) continue;
    const auto times = static_cast<int>(keys / smallest);
    registerPair(
        "CLSIDFromProgID/" + std::to_string(keys) + " keys against " + std::to_string(times) +
            " x " + std::to_string(smallest),
        [keys](benchmark::State& state) { measureLookups(state, keys, 1); },
        [smallest, times](benchmark::State& state) { measureLookups(state, smallest, times); });
  }
}

}  // namespace vardelon::bench
