// Reading a recording back: every value the library's writer produces reads
// back as the same value, and a faulty line says what is wrong with it.
#include "replay/recording_file.h"

#include <gtest/gtest.h>

#include <string>

#include "value_text/value_writer.h"

namespace vardelon::simulator {
namespace {

// Reads one value from `text` and writes it back with the library's writer, so a result equal to
// `text` shows the read kept every detail the writer puts out. A value that stops short of the end
// fails the check here, shows the leftover text, and still returns the rewritten value.
std::string rewritten(std::string_view text) {
  LineReader line(text);
  const Value value = readRecordedValue(line);
  EXPECT_TRUE(line.atEnd()) << "left: " << line.rest();
  std::string out;
  value_text::appendValue(out, value.get());
  return out;
}

TEST(RecordingFile, ValuesReadBackAsWritten) {
  // The rows cover each scalar type, an infinite double, empty and null, text with escapes,
  // matrices and vectors including empty ones, and a variant vector that mixes kinds.
  for (const std::string_view text : {
           "byte:-7",
           "short:300",
           "int:-70000",
           "float:0.1",
           "double:6.02e+23",
           "double:-inf",
           "boolean:true",
           "empty",
           "null",
           R"("say \"go\"\n caf\u00e9 \ud834")",
           "int:[[1, 2, 3], [4, 5, 6]]",
           "boolean:[[true], [false]]",
           "double:[]",
           "int:{}",
           "int:{0, 1}",
           R"(text:{"a", ""})",
           R"(variant:{byte:-7, "x", empty, double:[[1, 2]], int:{1}})",
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(rewritten(text), text);
  }
}

TEST(RecordingFile, CallsKeepTheirTextAndAnswer) {
  // The call text runs from the member name to its closing parenthesis. The one `&` value after
  // the result lands in byReference.
  const RecordedCall ok = readRecordedCall(
      R"(28 thread 1 GetVariableValues (int:2, &int:{0, 1}) -> ok variant:{byte:-7} &int:{0, 1})");
  EXPECT_EQ(ok.call, "GetVariableValues (int:2, &int:{0, 1})");
  EXPECT_EQ(ok.outcome, S_OK);
  ASSERT_TRUE(ok.result.has_value());
  EXPECT_EQ(ok.byReference.size(), 1u);

  // A parenthesis or escaped quote inside quoted text does not close the call. An `ok` with
  // nothing after it leaves result empty.
  const RecordedCall text = readRecordedCall(R"x(2 thread 9 Open ("a (b) \" c)") -> ok)x");
  EXPECT_EQ(text.call, R"x(Open ("a (b) \" c)"))x");
  EXPECT_FALSE(text.result.has_value());

  const RecordedCall failed = readRecordedCall(
      R"(3 thread 9 Open ("x") -> failed 0x80020009 source "S" description "no \u00e9")");
  EXPECT_EQ(failed.outcome, static_cast<HRESULT>(0x80020009));
  EXPECT_EQ(failed.source, "S");
  EXPECT_EQ(failed.description, "no \xc3\xa9");
}

TEST(RecordingFile, FaultyLinesSayWhy) {
  struct Case {
    std::string_view line;
    std::string_view fault;
  };
  // Each fault only has to appear somewhere in the ParseError message, so a row survives rewording
  // of the rest of the message.
  for (const Case& row : std::initializer_list<Case>{
           {"1 Version () -> ok", "expected: <step> thread"},
           {"1 thread 1 Version -> ok", "parentheses"},
           {"1 thread 1 Open (\"x) -> ok", "no closing ')'"},
           {"1 thread 1 Version () ok", "expected ->"},
           {"1 thread 1 Version () -> maybe", "expected ok or failed"},
           {"1 thread 1 Version () -> failed 0xZZ", "failure code"},
           {"1 thread 1 Version () -> ok int:{1, x}", "expected a whole number"},
           {"1 thread 1 Version () -> ok list:{1}", "unknown vector type"},
           {"1 thread 1 Version () -> ok int:1 int:2", "at the end"},
       }) {
    SCOPED_TRACE(row.line);
    try {
      readRecordedCall(row.line);
      // Reached only when readRecordedCall accepted the faulty line without throwing.
      ADD_FAILURE() << "no fault";
    } catch (const ParseError& error) {
      EXPECT_NE(error.what.find(row.fault), std::string::npos) << error.what;
    }
  }
}

}  // namespace
}  // namespace vardelon::simulator
