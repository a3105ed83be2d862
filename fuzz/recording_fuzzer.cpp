// A line of a recording, as a person may have edited it, read by the
// simulator's replay. Invariants: a line is read or refused with a
// ParseError, never anything else, and nothing leaks; every value read
// writes back as text that reads as the same value again, so that what the
// library writes and what the simulator reads stay one language.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "replay/recording_file.h"
#include "value_text/value_writer.h"

namespace vardelon::fuzz {
namespace {

using simulator::LineReader;
using simulator::ParseError;
using simulator::RecordedCall;
using simulator::Value;

void checkWritesBack(const Value& value) {
  std::string written;
  value_text::appendValue(written, value.get());
  LineReader reader(written);
  Value again;
  try {
    again = simulator::readRecordedValue(reader);
  } catch (const ParseError& error) {
    std::fprintf(stderr, "written as %s, refused: %s\n", written.c_str(), error.what.c_str());
    FUZZ_CHECK(!"a written value reads back");
  }
  FUZZ_CHECK(reader.atEnd());
  std::string rewritten;
  value_text::appendValue(rewritten, again.get());
  if (rewritten != written) std::fprintf(stderr, "%s\n%s\n", written.c_str(), rewritten.c_str());
  FUZZ_CHECK(rewritten == written);
}

void runInput(std::string_view line) {
  RecordedCall call;
  try {
    call = simulator::readRecordedCall(line);
  } catch (const ParseError&) {
    return;
  }
  if (call.result) checkWritesBack(*call.result);
  for (const Value& value : call.byReference) checkWritesBack(value);
}

}  // namespace
}  // namespace vardelon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vardelon::fuzz;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string_view::npos) return 0;  // the replay reads line by line
  const LiveCounts before;
  runInput(line);
  FUZZ_CHECK(LiveCounts() == before);
  return 0;
}
