#include "coerce_format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace automation::coerce {

namespace {

// Enough significant digits to write any double exactly (at most 767 are
// needed).
constexpr int kExactDigits = 800;

// `value` in scientific form with `digits` significant digits, rounded to
// nearest, ties to even (to_chars is exact).
std::string scientific(double value, int digits) {
  char buffer[kExactDigits + 16];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, digits - 1);
  return std::string(buffer, error == std::errc() ? end : buffer);
}

// Whether `value` lies exactly halfway between two numbers of `digits`
// significant digits. Only then does Automation's rounding, half away from
// zero, differ from to_chars' half to even.
bool isTie(double value, int digits) {
  // A tie reads exactly as the digits followed by a 5: the digit past them
  // rules out nearly every value before the exact form is written.
  const std::string rounded = scientific(value, digits + 1);
  const std::size_t roundedEnd = rounded.find('e');
  if (roundedEnd == std::string::npos || rounded[roundedEnd - 1] != '5') return false;
  const std::string exact = scientific(value, kExactDigits);
  return exact.find_first_not_of('0', roundedEnd) == exact.find('e');
}

}  // namespace

std::string formatReal(double value, int digits) {
  if (value == 0) return "0";
  // A tie rounds away from zero: the next double outward is past the tie by
  // far less than a unit of the last written digit, so it rounds up exactly.
  if (std::isfinite(value) && isTie(value, digits)) {
    value = std::nextafter(value, std::copysign(std::numeric_limits<double>::infinity(), value));
  }
  // to_chars' general form is printf's %.*g in the C locale, whatever locale
  // the host process has chosen; Automation writes the exponent mark and the
  // names of the non-finite values in capitals.
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  std::string text(buffer, error == std::errc() ? end : buffer);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace automation::coerce
