/*
 * Holds the table of the six element types and the reader each row uses to turn one token into the
 * raw bytes of one element. Readers throw ParseError with the type's name in the message.
 * findElementType looks up a row by its exact prefix.
 */
#include "language/element_types.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "language/line_reader.h"

namespace vardelon::simulator {

namespace {

// Copies bytes, so the element address needs no alignment for Number.
template <typename Number>
void store(Number number, void* element) {
  std::memcpy(element, &number, sizeof number);
}

std::string typeName(const ElementType& type) {
  return std::string(type.name);
}

// A whole number in the range of `Whole`; "1.0" and "1e3" are not whole.
template <typename Whole>
void readWhole(const ElementType& self, std::string_view token, void* element) {
  // Parsing into long long first lets one range test serve every width. For example, byte:200
  // reads 200, which is above 127, so it fails with "(-128 to 127)". from_chars takes no leading
  // '+', so +5 fails as not whole.
  long long number = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
  if (token.empty() || end != token.data() + token.size() || error == std::errc::invalid_argument) {
    throw ParseError{"expected a whole number (" + typeName(self) + "), found " + quoted(token)};
  }
  constexpr long long lowest = +std::numeric_limits<Whole>::min();  // as a number, not a char
  constexpr long long highest = +std::numeric_limits<Whole>::max();
  // result_out_of_range covers a token beyond even long long.
  if (error == std::errc::result_out_of_range || number < lowest || number > highest) {
    throw ParseError{quoted(token) + " is out of range for " + typeName(self) + " (" +
                     std::to_string(lowest) + " to " + std::to_string(highest) + ")"};
  }
  store(static_cast<Whole>(number), element);
}

// A decimal number, read straight into `Real` so that it is rounded once;
// the words inf, -inf and nan stand for the values that have no digits.
template <typename Real>
void readReal(const ElementType& self, std::string_view token, void* element) {
  Real number = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
  // from_chars also reads forms such as infinity as non-finite, but only these three exact words
  // may give a non-finite value.
  const bool word = token == "inf" || token == "-inf" || token == "nan";
  if (token.empty() || end != token.data() + token.size() || error == std::errc::invalid_argument ||
      (!std::isfinite(number) && !word)) {
    throw ParseError{"expected a number (" + typeName(self) + "), found " + quoted(token)};
  }
  // On this error from_chars leaves number at 0, so the test above passes and this message is the
  // one given, as for 1e999 read as float.
  if (error == std::errc::result_out_of_range) {
    throw ParseError{quoted(token) + " is out of range for " + typeName(self)};
  }
  store(number, element);
}

void readBoolean(const ElementType& self, std::string_view token, void* element) {
  // Only the lower-case words pass; 1 and TRUE fail.
  if (token != "true" && token != "false") {
    throw ParseError{"expected true or false (" + typeName(self) + "), found " + quoted(token)};
  }
  store<VARIANT_BOOL>(token == "true" ? VARIANT_TRUE : VARIANT_FALSE, element);
}

// The rows are in the order that elementTypeNames lists them.
constexpr std::array<ElementType, 6> kElementTypes{{
    {"byte", VT_I1, sizeof(std::int8_t), readWhole<std::int8_t>},
    {"short", VT_I2, sizeof(std::int16_t), readWhole<std::int16_t>},
    {"int", VT_I4, sizeof(std::int32_t), readWhole<std::int32_t>},
    {"float", VT_R4, sizeof(float), readReal<float>},
    {"double", VT_R8, sizeof(double), readReal<double>},
    {"boolean", VT_BOOL, sizeof(VARIANT_BOOL), readBoolean},
}};

}  // namespace

const ElementType* findElementType(std::string_view name) {
  auto found = std::find_if(kElementTypes.begin(), kElementTypes.end(),
                            [name](const ElementType& type) { return type.name == name; });
  return found == kElementTypes.end() ? nullptr : &*found;
}

// double is a row of the table, so the dereference never meets null.
const ElementType& doubleType() {
  return *findElementType("double");
}

std::string_view elementTypeNames() {
  return "byte, short, int, float, double or boolean";
}

}  // namespace vardelon::simulator
