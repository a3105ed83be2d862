// A 128-bit two's-complement integer: wide enough for every value of every
// integer VARTYPE, signed and unsigned, with room for the arithmetic that
// reads them. Written out rather than borrowed from the compiler's __int128,
// which 32-bit targets lack. It offers what coercion uses: the arithmetic
// operators, shifts left, comparison, the remainder by a small divisor, and
// explicit narrowing that keeps the low bits, as the built-in types do.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

namespace automation::coerce {

class WideInteger {
 public:
  constexpr WideInteger() = default;

  template <std::integral T>
  constexpr WideInteger(T value)  // NOLINT(google-explicit-constructor): a wider integer
      : high_(value < 0 ? -1 : 0), low_(static_cast<std::uint64_t>(value)) {}

  // A whole real of magnitude at most 2^64.
  explicit WideInteger(double whole) {
    constexpr double kTwoTo64 = 18446744073709551616.0;
    double magnitude = whole < 0 ? -whole : whole;
    *this = magnitude >= kTwoTo64 ? WideInteger(1) << 64
                                  : WideInteger(static_cast<std::uint64_t>(magnitude));
    if (whole < 0) *this = -*this;
  }

  // The low bits, as a conversion to a narrower integer type keeps them.
  template <std::integral T>
  constexpr explicit operator T() const {
    return static_cast<T>(low_);
  }

  // The nearest real; a value within 64 bits is rounded once, as the
  // built-in conversions round. Wider values are rounded twice: coercion
  // converts only values of integer VARTYPEs.
  template <std::floating_point F>
  constexpr explicit operator F() const {
    if (high_ == 0) return static_cast<F>(low_);
    if (high_ == -1 && static_cast<std::int64_t>(low_) < 0) {
      return static_cast<F>(static_cast<std::int64_t>(low_));
    }
    return static_cast<F>(high_) * static_cast<F>(18446744073709551616.0) + static_cast<F>(low_);
  }

  friend constexpr bool operator==(const WideInteger&, const WideInteger&) = default;

  // The signed high word decides; within it the low word counts up.
  friend constexpr std::strong_ordering operator<=>(const WideInteger& a, const WideInteger& b) {
    if (a.high_ != b.high_) return a.high_ <=> b.high_;
    return a.low_ <=> b.low_;
  }

  constexpr WideInteger operator-() const { return WideInteger(~high_, ~low_) + 1; }

  friend constexpr WideInteger operator+(WideInteger a, WideInteger b) {
    std::uint64_t low = a.low_ + b.low_;
    std::int64_t carry = low < a.low_ ? 1 : 0;
    return WideInteger(wrapped(a.high_, b.high_, carry), low);
  }

  constexpr WideInteger& operator++() { return *this = *this + 1; }

  friend constexpr WideInteger operator-(WideInteger a, WideInteger b) { return a + -b; }

  // The low 128 bits of the product, from 32-bit halves of the low words.
  friend constexpr WideInteger operator*(WideInteger a, WideInteger b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
    std::uint64_t a0 = a.low_ & kHalf, a1 = a.low_ >> 32;
    std::uint64_t b0 = b.low_ & kHalf, b1 = b.low_ >> 32;
    std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);
    std::uint64_t low = (middle << 32) | (p00 & kHalf);
    std::uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) +
                         a.low_ * static_cast<std::uint64_t>(b.high_) +
                         static_cast<std::uint64_t>(a.high_) * b.low_;
    return WideInteger(static_cast<std::int64_t>(high), low);
  }

  friend constexpr WideInteger operator<<(WideInteger a, int shift) {
    if (shift == 0) return a;
    auto high = static_cast<std::uint64_t>(a.high_);
    if (shift >= 64) return WideInteger(static_cast<std::int64_t>(a.low_ << (shift - 64)), 0);
    high = (high << shift) | (a.low_ >> (64 - shift));
    return WideInteger(static_cast<std::int64_t>(high), a.low_ << shift);
  }

  // The remainder of a division that truncates towards zero, as for the
  // built-in types: it takes the dividend's sign.
  friend constexpr WideInteger operator%(WideInteger a, std::uint32_t divisor) {
    bool negative = a < 0;
    WideInteger magnitude = negative ? -a : a;
    std::uint64_t remainder = 0;
    const std::uint64_t words[] = {static_cast<std::uint64_t>(magnitude.high_), magnitude.low_};
    for (std::uint64_t word : words) {
      remainder = ((remainder << 32) | (word >> 32)) % divisor;
      remainder = ((remainder << 32) | (word & 0xFFFFFFFFu)) % divisor;
    }
    WideInteger result(remainder);
    return negative ? -result : result;
  }

 private:
  constexpr WideInteger(std::int64_t high, std::uint64_t low) : high_(high), low_(low) {}

  // high words added with wrap-around, as the low bits of a 128-bit sum.
  static constexpr std::int64_t wrapped(std::int64_t a, std::int64_t b, std::int64_t carry) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b) +
                                     static_cast<std::uint64_t>(carry));
  }

  std::int64_t high_ = 0;
  std::uint64_t low_ = 0;
};

}  // namespace automation::coerce
