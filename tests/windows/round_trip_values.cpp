/*
 * Lists one value of each type the link converts, as a make function that builds a new Java object
 * in the fake environment, with the text described() should give when it is read back.
 * roundTripValues hands out the static table as a span. The table's order is the order the checks
 * write the variables, so it fixes their numbers. Several read-backs differ from what was written:
 * a ragged short matrix comes back padded with 0, as {{1, 2}, {3, 0}}; a single row comes back as
 * a one-row matrix; an empty row as "double[][] {}"; and doubles print to 17 significant digits,
 * so 0.1 shows as 0.10000000000000001.
 */
#include "round_trip_values.h"

#include <string_view>

namespace vardelon::wine {
namespace {

using namespace std::string_view_literals;

// clang-format off
constexpr RoundTrip kRoundTrips[] = {
    {"Byte", [](FakeJniEnv& f) { return f.box(jbyte{-128}); }, "Byte -128"},
    {"Short", [](FakeJniEnv& f) { return f.box(jshort{32767}); }, "Short 32767"},
    {"Integer", [](FakeJniEnv& f) { return f.box(jint{-2147483647 - 1}); }, "Integer -2147483648"},
    {"Float", [](FakeJniEnv& f) { return f.box(jfloat{3.14159274f}); }, "Float 3.14159274"},
    {"NegativeZero", [](FakeJniEnv& f) { return f.box(jfloat{-0.0f}); }, "Float -0"},
    {"Double", [](FakeJniEnv& f) { return f.box(jdouble{0.1}); }, "Double 0.10000000000000001"},
    {"True", [](FakeJniEnv& f) { return f.box(jboolean{JNI_TRUE}); }, "Boolean true"},
    {"False", [](FakeJniEnv& f) { return f.box(jboolean{JNI_FALSE}); }, "Boolean false"},
    {"Text", [](FakeJniEnv& f) { return jobject(f.newJavaString(u"Gr\u00fc\u00dfe \u2713 \U0001D11E")); },
     "\"Gr\\u00fc\\u00dfe \\u2713 \\ud834\\udd1e\""},
    {"EmptyText", [](FakeJniEnv& f) { return jobject(f.newJavaString(u"")); }, "\"\""},
    {"TextWithZero", [](FakeJniEnv& f) { return jobject(f.newJavaString(u"ab\0cd"sv)); }, "\"ab\\u0000cd\""},
    {"Bytes", [](FakeJniEnv& f) { return jobject(f.newMatrix<jbyte>({{-128, 0, 1}, {2, 3, 127}})); },
     "byte[][] {{-128, 0, 1}, {2, 3, 127}}"},
    {"Shorts", [](FakeJniEnv& f) { return jobject(f.newMatrix<jshort>({{-32768, 1, 2}, {3, 4, 32767}})); },
     "short[][] {{-32768, 1, 2}, {3, 4, 32767}}"},
    {"Ints", [](FakeJniEnv& f) { return jobject(f.newMatrix<jint>({{1, 2, 3}, {4, 5, -2147483647 - 1}})); },
     "int[][] {{1, 2, 3}, {4, 5, -2147483648}}"},
    {"Floats", [](FakeJniEnv& f) { return jobject(f.newMatrix<jfloat>({{0.5f, -1.25f, 3}, {4, 5, 6.75f}})); },
     "float[][] {{0.5, -1.25, 3}, {4, 5, 6.75}}"},
    {"Doubles", [](FakeJniEnv& f) { return jobject(f.newMatrix<jdouble>({{0.1, 2, 3}, {4, 5, -6}})); },
     "double[][] {{0.10000000000000001, 2, 3}, {4, 5, -6}}"},
    {"Booleans", [](FakeJniEnv& f) { return jobject(f.newMatrix<jboolean>({{1, 0, 1}, {0, 0, 1}})); },
     "boolean[][] {{true, false, true}, {false, false, true}}"},
    {"Column", [](FakeJniEnv& f) { return jobject(f.newMatrix<jint>({{1}, {2}, {3}})); },
     "int[][] {{1}, {2}, {3}}"},
    {"Ragged", [](FakeJniEnv& f) { return jobject(f.newMatrix<jshort>({{1, 2}, {3}})); },
     "short[][] {{1, 2}, {3, 0}}"},
    {"Row", [](FakeJniEnv& f) { return jobject(f.newRow<jint>({5, 6, 7})); }, "int[][] {{5, 6, 7}}"},
    {"EmptyRow", [](FakeJniEnv& f) { return jobject(f.newRow<jdouble>({})); }, "double[][] {}"},
};
// clang-format on

}  // namespace

std::span<const RoundTrip> roundTripValues() {
  return kRoundTrips;
}

}  // namespace vardelon::wine
