// The automation layer's differential table. Built once against the portable
// layer and once with mingw against Windows' own oleaut32/ole32 (run under
// Wine), it prints one line per case: section, case, result code and the
// resulting value in a canonical form. The two outputs must agree line for
// line. The last line counts the cases, so that a truncated run never passes.
//
// Cases that Wine answers differently from Windows are left out, each with a
// comment that says why.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation.h"

namespace {

// ---- printing -------------------------------------------------------------

int caseCount = 0;
// Printed as the first field of every row, so equal case names in different sections still make
// distinct lines.
std::string currentSection;

void section(const char* name) {
  currentSection = name;
}

// Rows from scenario threads are printed while the caller waits in join, so the plain counter is
// never touched by two threads at once.
void row(const std::string& name, const std::string& outcome) {
  ++caseCount;
  std::string line = currentSection + " | " + name + " | " + outcome + "\n";
  std::fputs(line.c_str(), stdout);
}

// Zero-padded to width hex digits: hex(0x1f, 4) gives "0x001f". Width 0 pads nothing: hex(0x1f, 0)
// gives "0x1f".
std::string hex(unsigned long long value, int width = 8) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%0*llx", width, value);
  return buffer;
}

std::string yes(bool answer) {
  return answer ? "yes" : "no";
}

// Converted to unsigned so a failure code prints as hex digits rather than with a minus sign.
std::string hresult(HRESULT hr) {
  return "hr=" + hex(static_cast<ULONG>(hr));
}

// A call's code, then what it left behind. The state is read in a function
// that runs after the call: within one expression the order of the two would
// be up to the compiler.
template <typename State>
std::string then(HRESULT hr, State state) {
  return hresult(hr) + " " + state();
}

template <typename Number>
std::string number(Number value) {
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// UTF-16 units as ASCII: printable characters as they are, others as \uXXXX.
// OLECHAR is wchar_t on Windows and char16_t elsewhere; both are read as units.
std::string escaped(const OLECHAR* text, UINT length) {
  std::string out;
  for (UINT i = 0; i < length; ++i) {
    auto unit = static_cast<unsigned>(text[i]);
    if (unit >= 0x20 && unit < 0x7F && unit != '\\' && unit != '"') {
      out += static_cast<char>(unit);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
      out += buffer;
    }
  }
  return out;
}

std::string bstrText(BSTR text) {
  // A null BSTR prints as null, unquoted, so it stays apart from an empty one, which prints as "".
  if (text == nullptr) return "null";
  return "\"" + escaped(text, SysStringLen(text)) + "\"";
}

std::string typeName(VARTYPE vt) {
  static const char* const names[] = {"EMPTY",   "NULL",    "I2",      "I4",       "R4",    "R8",
                                      "CY",      "DATE",    "BSTR",    "DISPATCH", "ERROR", "BOOL",
                                      "VARIANT", "UNKNOWN", "DECIMAL", "15",       "I1",    "UI1",
                                      "UI2",     "UI4",     "I8",      "UI8",      "INT",   "UINT"};
  // Names come from the base type with the flag bits masked off. 15 has an entry of its own that
  // prints "15", and a base past UINT prints in unpadded hex. Flags wrap the name from inside out,
  // so BYREF|ARRAY|UI1 prints as "ARRAY|BYREF|UI1".
  VARTYPE base = vt & VT_TYPEMASK;
  std::string name = base < std::size(names) ? names[base] : hex(base, 0);
  if (vt & VT_BYREF) name = "BYREF|" + name;
  if (vt & VT_ARRAY) name = "ARRAY|" + name;
  if (vt & VT_VECTOR) name = "VECTOR|" + name;
  if (vt & VT_RESERVED) name = "RESERVED|" + name;
  return name;
}

// An array's shape and, for bytes, its data.
std::string arrayContents(SAFEARRAY* array) {
  if (array == nullptr) return "null";
  std::string contents = "dims=" + number(array->cDims) + " [";
  // Data is listed only for a one-dimensional array of one-byte elements; any other shape prints
  // "[]".
  ULONG count = array->cDims == 1 ? array->rgsabound[0].cElements : 0;
  for (ULONG i = 0; i < count && array->cbElements == 1; ++i) {
    contents += (i ? "," : "") + number(static_cast<const BYTE*>(array->pvData)[i]);
  }
  return contents + "] lbound=" + number(static_cast<long long>(array->rgsabound[0].lLbound));
}

// A VARIANT's tag and value. Reals print in their shortest exact form.
std::string describe(const VARIANT& v) {
  std::string type = typeName(v.vt);
  // An array tag is tested before the switch, since VT_ARRAY with any base would otherwise fall to
  // default. BYREF values do fall to default and print their tag alone.
  if (v.vt & VT_ARRAY) return type + " " + arrayContents(v.parray);
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return type;
    case VT_I1:
      return type + " " + number(static_cast<int>(static_cast<signed char>(v.cVal)));
    case VT_UI1:
      return type + " " + number(static_cast<unsigned>(v.bVal));
    case VT_I2:
      return type + " " + number(v.iVal);
    case VT_UI2:
      return type + " " + number(v.uiVal);
    case VT_I4:
      return type + " " + number(static_cast<long long>(v.lVal));
    case VT_INT:
      return type + " " + number(static_cast<long long>(v.intVal));
    case VT_UI4:
      return type + " " + number(static_cast<unsigned long long>(v.ulVal));
    case VT_UINT:
      return type + " " + number(static_cast<unsigned long long>(v.uintVal));
    case VT_I8:
      return type + " " + number(static_cast<long long>(v.llVal));
    case VT_UI8:
      return type + " " + number(static_cast<unsigned long long>(v.ullVal));
    case VT_R4:
      return type + " " + number(v.fltVal);
    case VT_R8:
      return type + " " + number(v.dblVal);
    case VT_BOOL:
      // boolVal prints as its number, so true is -1 as VARIANT_TRUE holds it, and any other
      // non-zero value prints as it is.
      return type + " " + number(v.boolVal);
    case VT_BSTR:
      return type + " " + bstrText(v.bstrVal);
    default:
      return type;
  }
}

// ---- values ---------------------------------------------------------------

// A value owned by the table, cleared when it goes. Moves hand the value on
// without copying it, so the table never leans on VariantCopy for itself.
struct Value {
  // A value-initialised VARIANT is all zero, which is VT_EMPTY, so a default Value clears nothing.
  VARIANT v{};
  Value() = default;
  explicit Value(const VARIANT& value) : v(value) {}
  // The source is retagged empty so its destructor does not clear what the new owner now holds.
  // Being noexcept, this constructor is what vector growth uses to relocate Sources.
  Value(Value&& other) noexcept : v(other.v) { other.v.vt = VT_EMPTY; }
  // Only construction moves; any assignment would first have to clear the old value.
  Value& operator=(Value&&) = delete;
  ~Value() { VariantClear(&v); }
};

template <typename Setter>
VARIANT make(VARTYPE vt, Setter set) {
  // The whole VARIANT is zeroed before the tag and member are set, so bytes the member does not
  // cover read the same on both builds.
  VARIANT v{};
  v.vt = vt;
  set(v);
  return v;
}

VARIANT empty() {
  return make(VT_EMPTY, [](VARIANT&) {});
}
VARIANT null() {
  return make(VT_NULL, [](VARIANT&) {});
}
VARIANT i1(int x) {
  return make(VT_I1, [x](VARIANT& v) { v.cVal = static_cast<CHAR>(x); });
}
VARIANT ui1(unsigned x) {
  return make(VT_UI1, [x](VARIANT& v) { v.bVal = static_cast<BYTE>(x); });
}
VARIANT i2(int x) {
  return make(VT_I2, [x](VARIANT& v) { v.iVal = static_cast<SHORT>(x); });
}
VARIANT ui2(unsigned x) {
  return make(VT_UI2, [x](VARIANT& v) { v.uiVal = static_cast<USHORT>(x); });
}
// Takes long long so callers can write -2147483648LL directly; the cast then narrows to LONG.
VARIANT i4(long long x) {
  return make(VT_I4, [x](VARIANT& v) { v.lVal = static_cast<LONG>(x); });
}
VARIANT int_(long long x) {
  return make(VT_INT, [x](VARIANT& v) { v.intVal = static_cast<INT>(x); });
}
VARIANT ui4(unsigned long long x) {
  return make(VT_UI4, [x](VARIANT& v) { v.ulVal = static_cast<ULONG>(x); });
}
VARIANT uint_(unsigned long long x) {
  return make(VT_UINT, [x](VARIANT& v) { v.uintVal = static_cast<UINT>(x); });
}
VARIANT i8(long long x) {
  return make(VT_I8, [x](VARIANT& v) { v.llVal = x; });
}
VARIANT ui8(unsigned long long x) {
  return make(VT_UI8, [x](VARIANT& v) { v.ullVal = x; });
}
VARIANT r4(float x) {
  return make(VT_R4, [x](VARIANT& v) { v.fltVal = x; });
}
VARIANT r8(double x) {
  return make(VT_R8, [x](VARIANT& v) { v.dblVal = x; });
}
VARIANT boolean(int x) {
  return make(VT_BOOL, [x](VARIANT& v) { v.boolVal = static_cast<VARIANT_BOOL>(x); });
}
// The BSTR allocated here belongs to whoever holds the VARIANT. Wrapped in a Value, it is cleared
// once.
VARIANT bstr(const OLECHAR* text, UINT length) {
  return make(VT_BSTR, [=](VARIANT& v) { v.bstrVal = SysAllocStringLen(text, length); });
}
VARIANT nullBstr() {
  // A BSTR tag with a null pointer, to see how each side treats a null string payload.
  return make(VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; });
}

// Text from ASCII, with \uXXXX escapes for other units.
VARIANT text(const char* ascii) {
  std::vector<OLECHAR> units;
  for (const char* c = ascii; *c != '\0';) {
    if (c[0] == '\\' && c[1] == 'u') {
      units.push_back(
          static_cast<OLECHAR>(std::strtoul(std::string(c + 2, 4).c_str(), nullptr, 16)));
      c += 6;
    } else {
      units.push_back(static_cast<OLECHAR>(static_cast<unsigned char>(*c++)));
    }
  }
  return bstr(units.data(), static_cast<UINT>(units.size()));
}

// ---- coercion -------------------------------------------------------------

constexpr VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL, VT_I1,   VT_UI1,  VT_I2, VT_UI2,
                                    VT_I4,    VT_UI4,  VT_INT,  VT_UINT, VT_I8, VT_UI8,
                                    VT_R4,    VT_R8,   VT_BOOL, VT_BSTR};

// Coerces source into a destination that holds a marker, and prints the
// code and what the destination holds afterwards: a failure must leave the
// marker.
void coerce(const std::string& name, const VARIANT& source, VARTYPE target, USHORT flags = 0,
            LCID locale = LOCALE_USER_DEFAULT) {
  // The destination starts as I4 -777. A failure that leaves it alone prints I4 -777; one that
  // clears it first prints EMPTY.
  Value destination(i4(-777));
  VARIANT borrowed = source;  // Windows' declaration takes the source as non-const
  HRESULT hr = VariantChangeTypeEx(&destination.v, &borrowed, locale, flags, target);
  std::string label = name + " -> " + typeName(target);
  // Flags and locale join the label only when not the defaults, so most rows keep the short form
  // "name -> TYPE".
  if (flags != 0) label += " flags " + hex(flags, 0);
  if (locale != LOCALE_USER_DEFAULT) label += " locale " + hex(locale, 0);
  row(label, hresult(hr) + " " + describe(destination.v));
}

// leftOut lists the targets this source skips, one per difference between Wine and Windows noted
// where the source is made.
struct Source {
  std::string name;
  Value value;
  std::vector<VARTYPE> leftOut = {};
};

Source source(const VARIANT& value, std::vector<VARTYPE> leftOut = {}) {
  // The name is taken from the value before Value takes it over, along with any BSTR it holds.
  return Source{describe(value), Value(value), std::move(leftOut)};
}

// Every scalar type at and beyond its bounds, to every scalar type.
void coercionMatrix() {
  section("coerce matrix");
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<Source> sources;
  sources.push_back(source(empty()));
  sources.push_back(source(null()));
  // Each type's sources sit at its own bounds and just past its neighbours': I2 -129 is one below
  // I1's lowest, UI2 256 one above UI1's highest.
  for (int x : {-128, -1, 0, 127}) sources.push_back(source(i1(x)));
  for (unsigned x : {0u, 255u}) sources.push_back(source(ui1(x)));
  for (int x : {-32768, -129, 32767}) sources.push_back(source(i2(x)));
  for (unsigned x : {256u, 65535u}) sources.push_back(source(ui2(x)));
  for (long long x : {-2147483648LL, -32769LL, -1LL, 65536LL, 2147483647LL}) {
    sources.push_back(source(i4(x)));
  }
  for (long long x : {-2147483648LL, 2147483647LL}) sources.push_back(source(int_(x)));
  for (unsigned long long x : {2147483648ULL, 4294967295ULL}) sources.push_back(source(ui4(x)));
  sources.push_back(source(uint_(4294967295ULL)));
  for (long long x : {std::numeric_limits<long long>::min(), -2147483649LL, -1LL, 4294967296LL,
                      std::numeric_limits<long long>::max()}) {
    sources.push_back(source(i8(x)));
  }
  // Wine checks 64-bit values bound for UI2 against the UI4 range and wraps
  // 65536..4294967295 to 16 bits; Windows reports the overflow.
  sources.push_back(source(i8(4294967295LL), {VT_UI2}));
  for (unsigned long long x : {70000ULL, 2147483648ULL})
    sources.push_back(source(ui8(x), {VT_UI2}));
  for (unsigned long long x :
       {4294967296ULL, 9223372036854775808ULL, std::numeric_limits<unsigned long long>::max()}) {
    sources.push_back(source(ui8(x)));
  }
  for (float x : {0.0f, -0.0f, 0.1f, 1.5f, 2.5f, -2.5f, 255.5f, 1234567.0f, 12345678.0f,
                  16777217.0f, 2147483648.0f, 4.2e9f, 1e-5f, 3.4028235e38f, 1.4e-45f, -1e20f}) {
    sources.push_back(source(r4(x)));
  }
  for (double x : {0.0,
                   -0.0,
                   0.1,
                   0.5,
                   1.5,
                   2.5,
                   -0.5,
                   -1.5,
                   -2.5,
                   254.5,
                   255.5,
                   -128.5,
                   -128.6,
                   32767.5,
                   65535.5,
                   2147483647.4,
                   2147483647.5,
                   -2147483648.5,
                   -2147483648.6,
                   4294967295.5,
                   1.0 / 3,
                   1e-4,
                   1e-5,
                   123456789012345.0,
                   1234567890123456.0,
                   999999999999999.5,
                   1e15,
                   1e21,
                   -1.5e-10,
                   4611686018427387904.0,
                   4611686018427387392.0,
                   -4611686018427387904.0,
                   -4611686018427388928.0,
                   9223372036854775808.0,
                   18446744073709549568.0,
                   18446744073709551616.0,
                   3.4028235e38,
                   3.5e38,
                   -3.5e38,
                   1.7976931348623157e308,
                   4.9e-324,
                   1e300}) {
    sources.push_back(source(r8(x)));
  }
  // Windows writes infinities as text differently from one version to the
  // next, and Wine as its C runtime does: only the numeric targets compare.
  sources.push_back(source(r8(inf), {VT_BSTR}));
  sources.push_back(source(r8(-inf), {VT_BSTR}));
  // NaN is left out altogether: Wine turns it into integers by an undefined
  // C conversion (I4 2147483647, S_OK).
  for (int x : {0, -1, 1, 5, 300, -300}) sources.push_back(source(boolean(x)));
  for (const char* t : {"",     " ",     "0",      "-1",         "255",        "256",
                        " 12 ", "1.5",   "2.5",    "-2.5",       "1e3",        "1,000",
                        "-0",   "&HFF",  "&HFFFF", "&H80000000", "&HFFFFFFFF", "&H8000000000000000",
                        "True", "false", "#TRUE#", "abc",        "4294967295", "3.4028235e38"}) {
    sources.push_back(source(text(t)));
  }
  // Wine reads decimal text of more than 15 significant digits into a real
  // with an error of an ulp or two (see "coerce text to reals").
  for (const char* t : {"18446744073709551615", "9223372036854775807.5", "-9223372036854775808"}) {
    sources.push_back(source(text(t), {VT_R4, VT_R8}));
  }
  sources.push_back(source(nullBstr()));

  // Each source meets all sixteen scalar targets in the same order, minus its leftOut, printing
  // one row each. Both outputs therefore have the same number of rows.
  for (const Source& s : sources) {
    for (VARTYPE target : kScalarTypes) {
      if (std::find(s.leftOut.begin(), s.leftOut.end(), target) != s.leftOut.end()) continue;
      coerce(s.name, s.value.v, target);
    }
  }
}

// Text read as numbers: white space, signs, parentheses, currency, decimals,
// exponents, thousands separators, &H and &O, and what is not a number.
void textToNumber() {
  section("coerce text to I4");
  for (const char* t : {"12",
                        " 12",
                        "12 ",
                        "\\u00091\\u0009",
                        "\\u000a1\\u000d",
                        "\\u00a01",
                        "\\u30001",
                        "\\u20001\\u2028",
                        "\\u001f1",
                        "\\u200b1",
                        "\\ufeff1",
                        "1 2",
                        "",
                        " ",
                        "-",
                        "+",
                        "--1",
                        "+-1",
                        "-+1",
                        "1-",
                        "1+",
                        "-1-",
                        "+1+",
                        "1+-",
                        "- 1",
                        "-\\u00a01",
                        "(1)",
                        "( -1 )",
                        "(1",
                        "1)",
                        "((1))",
                        "(1))",
                        "-(1)",
                        "1.5",
                        "2.5",
                        "3.5",
                        "-2.5",
                        "0.5",
                        "-0.5",
                        "-0.6",
                        "1.",
                        "0.",
                        ".5",
                        ".",
                        "-.5",
                        "1e3",
                        "1E3",
                        "1e+3",
                        "1e-3",
                        "1e--3",
                        "1e+-3",
                        "1e3-",
                        "1.5e1",
                        "15e-1",
                        "25e-1",
                        "1e",
                        "1e+",
                        "e3",
                        ".e1",
                        "1d2",
                        "1 e3",
                        "1e 3",
                        "1e3.5",
                        "1.2.3",
                        "1e0001",
                        "1e400",
                        "1e-400",
                        "1E99999999999",
                        "0e99999",
                        "2147483647",
                        "2147483648",
                        "-2147483648",
                        "-2147483649",
                        "2147483647.5",
                        "2147483646.5",
                        "-2147483648.5",
                        "-2147483648.6",
                        "1,000",
                        "1,000,000",
                        "1,0",
                        ",1",
                        "0,1",
                        "1,",
                        "1,,0",
                        "1,000.5",
                        "12,34,5",
                        "1,5e1",
                        "1,e3",
                        ".,5",
                        "&H10",
                        "&h1f",
                        "&HFFFF",
                        "&H7FFFFFFF",
                        "&H80000000",
                        "&HFFFFFFFF",
                        "&H100000000",
                        "&H",
                        "&H1G",
                        "&H1e",
                        " &H10 ",
                        "&H 10",
                        "-&H10",
                        "(&H10)",
                        "&H1-",
                        "&H-1",
                        "&H1,0",
                        "&H1.0",
                        "0&H1",
                        "&H0000000000000000000001",
                        "&O17",
                        "&o17",
                        "&O8",
                        "&O37777777777",
                        "&O2000000000000000000000",
                        "&B101",
                        "0x10",
                        "$1",
                        "1$",
                        "$-1",
                        "-$1",
                        "($1)",
                        "$$1",
                        "1$$",
                        "$1$",
                        "$ 1 ",
                        "1$5",
                        "$&H10",
                        "1%",
                        "0000000000000000000000000001",
                        "12345678901234567890123456789e-20",
                        "123456789012345678901234567890",
                        "0.5000000000000000000000001",
                        "2.50000000000000000001",
                        "2.5000000000000000000",
                        "1\\u00002",
                        "\\u00001",
                        "\\u0661",
                        "\\uff11",
                        "True",
                        "Yes"}) {
    Value value(text(t));
    coerce(describe(value.v), value.v, VT_I4);
  }

  section("coerce text to other integers");
  for (const char* t : {"&H7F",
                        "&H80",
                        "&HFF",
                        "&H100",
                        "&H7FFF",
                        "&H8000",
                        "&HFFFF",
                        "&H10000",
                        "&HFFFFFFFF",
                        "&H100000000",
                        "&H7FFFFFFFFFFFFFFF",
                        "&H8000000000000000",
                        "&HFFFFFFFFFFFFFFFF",
                        "&H10000000000000000",
                        "&O377",
                        "-&H1",
                        "9223372036854775807",
                        "9223372036854775808",
                        "-9223372036854775808",
                        "-9223372036854775809",
                        "9223372036854775807.5",
                        "18446744073709551615",
                        "18446744073709551616",
                        "4611686018427387904",
                        "-1",
                        "-0.5",
                        "-0.6",
                        "254.5",
                        "255.5",
                        "-128.5",
                        "127.5",
                        "65535.5"}) {
    Value value(text(t));
    // The same texts against every other integer target, I4 having its own section above.
    for (VARTYPE target : {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8}) {
      coerce(describe(value.v), value.v, target);
    }
  }

  section("coerce text to reals");
  // Wine reads decimal text into a real with an error of an ulp or two once
  // it has more than 15 significant digits or needs a power of ten beyond
  // 10^22, reports an overflow at 1.7976931348623157E+308, and reports one
  // for single reals that round to the smallest denormals or to zero (1E-45,
  // 1E-320). Windows keeps to the nearest value, as the layer does. Left in
  // are such text whose result is exact in both and the bounds of the
  // single type at 3.4E+38, where no ulp of the double decides.
  for (const char* t : {"1.5",
                        "-0",
                        "0.1",
                        "0.2",
                        "0.3",
                        "2.675",
                        "1e-5",
                        "123.456",
                        "1,5",
                        "-1,234.5",
                        "3.14159265358979",
                        "1e22",
                        "1e-400",
                        "1e400",
                        "-1e400",
                        "0.000001",
                        "1.5e-10",
                        "(2.5)",
                        "$1.5",
                        "&HFFFF",
                        "&H8000",
                        "&H7FFFFFFF",
                        "&H80000000",
                        "&HFFFFFFFF",
                        "&O177777",
                        "-&H10",
                        "abc",
                        "",
                        "1e",
                        "16777217",
                        "3.4028235e38",
                        "3.4028236e38",
                        "0.7"}) {
    Value value(text(t));
    // Each text goes to both real widths, R8 first, so every text gives two adjacent rows.
    coerce(describe(value.v), value.v, VT_R8);
    coerce(describe(value.v), value.v, VT_R4);
  }
}

void textAndBooleans() {
  section("coerce text to BOOL");
  for (const char* t :
       {"True",       "true",       "TRUE",   "tRuE",     "False",        "FALSE",
        "#TRUE#",     "#FALSE#",    "#True#", "# TRUE #", "#TRUE",        " True",
        "True ",      "Tru",        "Truex",  "-True",    "(False)",      "Yes",
        "No",         "On",         "0",      "1",        "-1",           "2",
        "0.0",        "0.4",        "",       " ",        "abc",          "&H0",
        "&H80000000", "&HFFFFFFFF", "1e-400", "1e400",    "True\\u0000x", "False\\u0000x",
        "Wahr"}) {
    Value value(text(t));
    coerce(describe(value.v), value.v, VT_BOOL);
  }

  section("coerce BOOL to text");
  for (int x : {-1, 0, 1, 5}) {
    // Each value meets each flag value and the combination 0x12 of 0x10 and 0x2. boolean(x) is
    // built twice, once for the name and once as the source; it holds no BSTR to free.
    for (USHORT flags : {0x0, 0x1, 0x2, 0x4, 0x10, 0x12})
      coerce(describe(boolean(x)), boolean(x), VT_BSTR, flags);
  }
}

// Reals written with 7 (R4) or 15 (R8) significant digits: a value exactly
// halfway rounds away from zero; one a little off halfway rounds to nearest,
// by its exact binary value.
void realsToText() {
  section("coerce reals to text");
  for (float x : {654322.25f, -654322.25f, 654322.75f, 1234566.5f, 1234567.5f, 9999999.5f, 0.125f,
                  1.0000005f, 3.4028235e38f}) {
    // 654322.25f is exact in a float and lies exactly halfway at seven digits, so by the rule
    // above it prints as 654322.3.
    coerce(describe(r4(x)), r4(x), VT_BSTR);
  }
  for (double x : {123456789012344.5, -123456789012344.5, 123456789012345.5, 12345678901234.25,
                   1.25e-5, 2.5e20, 9.883447461352235, 2.421072493769445, 6.301020321842965}) {
    // 123456789012344.5 is exact in a double and has sixteen digits, so at fifteen it lies exactly
    // halfway.
    coerce(describe(r8(x)), r8(x), VT_BSTR);
  }
}

// The rules around the values: tags, references, in-place use, locales.
void coercionRules() {
  section("coerce bad target types");
  for (VARTYPE target : {VARTYPE(15),
                         VARTYPE(VT_VOID),
                         VARTYPE(VT_HRESULT),
                         VARTYPE(VT_PTR),
                         VARTYPE(VT_SAFEARRAY),
                         VARTYPE(VT_CARRAY),
                         VARTYPE(VT_USERDEFINED),
                         VARTYPE(VT_LPSTR),
                         VARTYPE(VT_LPWSTR),
                         VARTYPE(VT_INT_PTR),
                         VARTYPE(VT_UINT_PTR),
                         VARTYPE(0x7F),
                         VARTYPE(0xFFF),
                         VARTYPE(VT_VECTOR | VT_I4),
                         VARTYPE(VT_RESERVED | VT_I4),
                         VARTYPE(VT_ARRAY),
                         VARTYPE(VT_BYREF),
                         VARTYPE(VT_BYREF | VT_NULL),
                         VARTYPE(VT_CLSID),
                         VARTYPE(VT_BYREF | VT_CLSID),
                         VARTYPE(VT_ARRAY | VT_CLSID)}) {
    // Each bad target is tried from a plain number and from NULL.
    coerce("I4 7", i4(7), target);
    coerce("NULL", null(), target);
  }

  // Currency, dates and decimals are not compared: Windows converts them, the
  // layer does not (the library never meets them) and answers
  // DISP_E_TYPEMISMATCH. Here are the types that neither side converts to.
  section("coerce unsupported target types");
  for (VARTYPE target : {VARTYPE(VT_DISPATCH), VARTYPE(VT_UNKNOWN), VARTYPE(VT_ERROR),
                         VARTYPE(VT_VARIANT), VARTYPE(VT_RECORD), VARTYPE(VT_ARRAY | VT_I4),
                         VARTYPE(VT_BYREF | VT_I4), VARTYPE(VT_BYREF | VT_BSTR)}) {
    // Made inside the loop, so each target gets a fresh BSTR, and the Value frees it at the end of
    // the pass.
    Value text42(text("42"));
    coerce("I4 7", i4(7), target);
    coerce("BSTR \"42\"", text42.v, target);
  }

  section("coerce bad source types");
  for (VARTYPE type :
       {VARTYPE(15), VARTYPE(VT_VOID), VARTYPE(VT_LPWSTR), VARTYPE(0x7F),
        VARTYPE(VT_VECTOR | VT_I4), VARTYPE(VT_RESERVED | VT_I4), VARTYPE(VT_ARRAY),
        VARTYPE(VT_BYREF), VARTYPE(VT_BYREF | VT_NULL), VARTYPE(VT_CLSID),
        VARTYPE(VT_BYREF | VT_CLSID), VARTYPE(VT_ARRAY | VT_CLSID), VARTYPE(VT_RECORD),
        VARTYPE(VT_BYREF | VT_RECORD), VARTYPE(VT_ARRAY | VT_RECORD)}) {
    VARIANT bad{};
    // Only the tag is set, so the payload a coercion might read is all zero.
    bad.vt = type;
    coerce(typeName(type), bad, VT_I4);
    coerce(typeName(type), bad, VT_BSTR);
  }

  section("coerce arrays");
  for (VARTYPE element : {VT_I4, VT_UI1}) {
    for (VARTYPE target : std::initializer_list<VARTYPE>{VT_EMPTY, VT_NULL, VT_I4, VT_BSTR, VT_BOOL,
                                                         VARTYPE(VT_ARRAY | element)}) {
      // A fresh array for each target, because the holder's Value clears it at the end of the
      // pass.
      SAFEARRAY* array = SafeArrayCreateVector(element, 0, 2);
      // Fills both elements with one non-zero byte, so any copied data shows; arrayContents prints
      // it for UI1 arrays only.
      std::memset(array->pvData, 0x41, std::size_t{2} * SafeArrayGetElemsize(array));
      Value holder(make(VT_ARRAY | element, [array](VARIANT& v) { v.parray = array; }));
      coerce(typeName(holder.v.vt), holder.v, target);
    }
  }

  // Texts of even, zero and odd unit counts, one of them with a unit beyond ASCII, each to a byte
  // array and to an I4 array.
  for (const char* t : {"AB", "", "\\u00e9x", "ABC"}) {
    Value value(text(t));
    coerce(describe(value.v), value.v, VT_ARRAY | VT_UI1);
    coerce(describe(value.v), value.v, VT_ARRAY | VT_I4);
  }
  // Three bytes are half a unit more than one unit, a length no OLECHAR text can have.
  Value oddBytes(make(VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocStringByteLen("xyz", 3); }));
  coerce("BSTR of 3 bytes", oddBytes.v, VT_ARRAY | VT_UI1);
  Value nullText(nullBstr());
  coerce("BSTR null", nullText.v, VT_ARRAY | VT_UI1);
  // Two dimensions of two elements each, both from 0; arrayContents shows its shape but no data.
  SAFEARRAYBOUND square[] = {{2, 0}, {2, 0}};
  Value square2d(
      make(VT_ARRAY | VT_UI1, [&](VARIANT& v) { v.parray = SafeArrayCreate(VT_UI1, 2, square); }));
  coerce("ARRAY|UI1 of 2 dims", square2d.v, VT_BSTR);
  Value shifted(make(VT_ARRAY | VT_UI1, [](VARIANT& v) {
    // Three elements starting at index 5, so a conversion that assumes a lower bound of 0 shows in
    // its result.
    v.parray = SafeArrayCreateVector(VT_UI1, 5, 3);
    std::memcpy(v.parray->pvData, "abc", 3);
  }));
  coerce("ARRAY|UI1 from index 5", shifted.v, VT_BSTR);
  // A plain VARIANT, never cleared, that borrows shifted's array pointer; shifted keeps ownership.
  VARIANT referenceToArray =
      make(VT_BYREF | VT_ARRAY | VT_UI1, [&](VARIANT& v) { v.pparray = &shifted.v.parray; });
  coerce("BYREF|ARRAY|UI1", referenceToArray, VT_BSTR);
  Value inPlace(text("hi"));
  // Source and destination are the same VARIANT, so the conversion must read the text before it
  // replaces it.
  HRESULT hr = VariantChangeType(&inPlace.v, &inPlace.v, 0, VT_ARRAY | VT_UI1);
  row("BSTR \"hi\" in place -> ARRAY|UI1", hresult(hr) + " " + describe(inPlace.v));

  section("coerce by reference");
  {
    CHAR c = -5;
    SHORT s = -300;
    LONG l = 2147483647;
    ULONGLONG u = 18446744073709551615ULL;
    DOUBLE d = 2.5;
    VARIANT_BOOL b = VARIANT_TRUE;
    Value owned(text("42"));
    // t aliases owned's BSTR so the BYREF|BSTR case can point at it; owned alone frees it.
    BSTR t = owned.v.bstrVal;
    // Plain VARIANTs that point at the locals above and own nothing, so none is cleared.
    VARIANT references[] = {
        make(VT_BYREF | VT_I1, [&](VARIANT& v) { v.pcVal = &c; }),
        make(VT_BYREF | VT_I2, [&](VARIANT& v) { v.piVal = &s; }),
        make(VT_BYREF | VT_I4, [&](VARIANT& v) { v.plVal = &l; }),
        make(VT_BYREF | VT_UI8, [&](VARIANT& v) { v.pullVal = &u; }),
        make(VT_BYREF | VT_R8, [&](VARIANT& v) { v.pdblVal = &d; }),
        make(VT_BYREF | VT_BOOL, [&](VARIANT& v) { v.pboolVal = &b; }),
        make(VT_BYREF | VT_BSTR, [&](VARIANT& v) { v.pbstrVal = &t; }),
    };
    // Seven references against five targets make thirty-five rows.
    for (const VARIANT& reference : references) {
      for (VARTYPE target : {VT_BSTR, VT_I4, VT_I2, VT_BOOL, VT_R8}) {
        coerce(typeName(reference.vt), reference, target);
      }
    }
    VARIANT inner = i4(-12);
    VARIANT throughVariant = make(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { v.pvarVal = &inner; });
    coerce("BYREF|VARIANT to I4 -12", throughVariant, VT_BSTR);
    coerce("BYREF|VARIANT to I4 -12", throughVariant, VT_R8);
    // A shallow copy of owned's VARIANT; owned still frees the BSTR.
    VARIANT innerText = owned.v;
    VARIANT throughText = make(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { v.pvarVal = &innerText; });
    coerce("BYREF|VARIANT to BSTR \"42\"", throughText, VT_I4);
    // A reference to nothing, of any type, has no value to coerce.
    for (VARTYPE type :
         {VARTYPE(VT_VARIANT), VARTYPE(VT_I4), VARTYPE(VT_BSTR), VARTYPE(VT_ARRAY | VT_UI1)}) {
      // Every tag here gets a null reference, so each case reads through nothing.
      VARIANT toNothing = make(VT_BYREF | type, [](VARIANT& v) { v.byref = nullptr; });
      coerce(typeName(toNothing.vt) + " to nothing", toNothing, VT_I4);
      coerce(typeName(toNothing.vt) + " to nothing", toNothing, VT_BSTR);
    }
    // Printed after every coercion, to show whether any wrote through its reference.
    row("referenced values after coercion", number(static_cast<int>(c)) + " " + number(s) + " " +
                                                number(static_cast<long long>(l)) + " " +
                                                number(d) + " " + bstrText(t));
  }

  section("coerce in place");
  {
    struct InPlace {
      VARIANT value;
      VARTYPE target;
    };
    for (const InPlace& c :
         {InPlace{text("42"), VT_I4}, InPlace{text("abc"), VT_I4}, InPlace{text("1e10"), VT_I4},
          InPlace{r8(2.5), VT_BSTR}, InPlace{r8(2.5), VT_I4}, InPlace{i4(7), VT_I4},
          InPlace{text("x"), VT_BSTR}, InPlace{null(), VT_I4}, InPlace{boolean(-1), VT_BSTR},
          InPlace{text("True"), VT_BOOL}, InPlace{text("1.5"), VT_EMPTY},
          InPlace{i4(3), VT_NULL}}) {
      // The Value takes over the list's VARIANT, so each BSTR made in the list is freed once,
      // here.
      Value value(c.value);
      // Taken first, because the in-place call may replace the value it describes.
      std::string before = describe(value.v);
      HRESULT hr = VariantChangeType(&value.v, &value.v, 0, c.target);
      row(before + " -> " + typeName(c.target), hresult(hr) + " " + describe(value.v));
    }
    LONG referenced = 99;
    VARIANT reference = make(VT_BYREF | VT_I4, [&](VARIANT& v) { v.plVal = &referenced; });
    // In place on a reference: the row shows both what the VARIANT became and the referent left
    // behind.
    HRESULT hr = VariantChangeType(&reference, &reference, 0, VT_BSTR);
    row("BYREF|I4 99 -> BSTR", hresult(hr) + " " + describe(reference) + " referent " +
                                   number(static_cast<long long>(referenced)));
    VariantClear(&reference);
  }

  section("coerce destination kept on failure");
  {
    struct Failure {
      VARIANT source;
      VARTYPE target;
    };
    for (const Failure& f :
         {Failure{r8(1e10), VT_I4}, Failure{null(), VT_BSTR}, Failure{text("abc"), VT_R8},
          Failure{i4(1), VARTYPE(15)}, Failure{i4(1), VT_DISPATCH}}) {
      Value source(f.source);
      // A BSTR destination, so a failure that clears or frees it shows as something other than
      // BSTR "keep".
      Value destination(text("keep"));
      HRESULT hr = VariantChangeType(&destination.v, &source.v, 0, f.target);
      row(describe(source.v) + " -> " + typeName(f.target),
          hresult(hr) + " " + describe(destination.v) + " source " + describe(source.v));
    }
    Value source(text("12"));
    // The successful counterpart: the old text must give way to I4 12.
    Value destination(text("replaced"));
    HRESULT hr = VariantChangeType(&destination.v, &source.v, 0, VT_I4);
    row("BSTR \"12\" over BSTR \"replaced\" -> I4",
        hresult(hr) + " " + describe(destination.v) + " source " + describe(source.v));
  }

  section("coerce locales");
  // Four locale ids, each with a number to text, a text to a real and an alphabetic boolean.
  for (LCID locale : {LCID(0x400), LCID(0x800), LCID(0x409), LCID(0)}) {
    Value text1(text("1,234.5"));
    coerce("R8 1234.5", r8(1234.5), VT_BSTR, 0, locale);
    coerce(describe(text1.v), text1.v, VT_R8, 0, locale);
    coerce("BOOL -1", boolean(-1), VT_BSTR, VARIANT_ALPHABOOL, locale);
  }
}

// ---- BSTR -----------------------------------------------------------------

std::string bstrFacts(BSTR text) {
  if (text == nullptr)
    return "null len=" + number(SysStringLen(text)) + " bytes=" + number(SysStringByteLen(text));
  UINT prefix;
  // The four bytes before a BSTR hold its byte length; memcpy reads them without assuming any
  // alignment.
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof prefix, sizeof prefix);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  UINT byteLength = SysStringByteLen(text);
  // The two zero bytes after the last byte terminate every BSTR.
  std::string terminator = number(bytes[byteLength]) + "," + number(bytes[byteLength + 1]);
  // The row shows whether the allocation is aligned to a pointer, so a difference between the
  // builds in placing the text shows.
  const bool aligned = reinterpret_cast<std::uintptr_t>(text) % sizeof(void*) == 0;
  return "len=" + number(SysStringLen(text)) + " bytes=" + number(byteLength) +
         " prefix=" + number(prefix) + " terminator=" + terminator + " aligned to a pointer " +
         yes(aligned);
}

void bstrLengths() {
  section("bstr");
  struct Made {
    const char* name;
    BSTR text;
    bool showText;
  };
  // Zero in the middle: SysAllocString stops at it, while SysAllocStringLen with 4 keeps 'a', 'b',
  // 0, 'c'.
  const OLECHAR withZero[] = {'a', 'b', 0, 'c', 0};
  // showText is off for null sources given a length and for odd byte lengths, whose units the
  // caller's data does not fully set.
  Made made[] = {
      {"SysAllocString abc", SysAllocString(OLESTR("abc")), true},
      {"SysAllocString empty", SysAllocString(OLESTR("")), true},
      {"SysAllocString null", SysAllocString(nullptr), true},
      {"SysAllocString stops at zero", SysAllocString(withZero), true},
      {"SysAllocStringLen with zero", SysAllocStringLen(withZero, 4), true},
      {"SysAllocStringLen short", SysAllocStringLen(OLESTR("abcdef"), 2), true},
      {"SysAllocStringLen null 0", SysAllocStringLen(nullptr, 0), true},
      {"SysAllocStringLen null 5", SysAllocStringLen(nullptr, 5), false},
      {"SysAllocStringByteLen abc", SysAllocStringByteLen("abc", 3), false},
      {"SysAllocStringByteLen abcd", SysAllocStringByteLen("abcd", 4), true},
      {"SysAllocStringByteLen 1", SysAllocStringByteLen("a", 1), false},
      {"SysAllocStringByteLen null 0", SysAllocStringByteLen(nullptr, 0), true},
      {"SysAllocStringByteLen null 6", SysAllocStringByteLen(nullptr, 6), false},
  };
  for (const Made& m : made) {
    std::string facts = bstrFacts(m.text);
    if (m.showText && m.text != nullptr) facts += " text=" + bstrText(m.text);
    row(m.name, facts);
    SysFreeString(m.text);
  }
  BSTR odd = SysAllocStringByteLen("abc", 3);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(odd);
  // The three data bytes, then the byte after them, which begins the terminator.
  row("SysAllocStringByteLen abc bytes",
      number(bytes[0]) + "," + number(bytes[1]) + "," + number(bytes[2]) + "," + number(bytes[3]));
  SysFreeString(odd);
  SysFreeString(nullptr);
  row("SysFreeString null", "returned");
}

// ---- SAFEARRAY ------------------------------------------------------------

std::string arrayFacts(SAFEARRAY* array) {
  if (array == nullptr) return "null";
  std::string facts = "dims=" + number(array->cDims) + " features=" + hex(array->fFeatures, 4) +
                      " cbElements=" + number(array->cbElements) +
                      " cLocks=" + number(array->cLocks) + " bounds=";
  for (USHORT i = 0; i < array->cDims; ++i) {
    facts += "[" + number(array->rgsabound[i].cElements) + "," +
             number(static_cast<long long>(array->rgsabound[i].lLbound)) + "]";
  }
  // type starts at 0, so a failing SafeArrayGetVartype prints EMPTY after its code rather than
  // leftover bits.
  VARTYPE type = 0;
  HRESULT hr = SafeArrayGetVartype(array, &type);
  facts += " vartype " + hresult(hr) + " " + typeName(type);
  facts +=
      " dim=" + number(SafeArrayGetDim(array)) + " elemsize=" + number(SafeArrayGetElemsize(array));
  return facts;
}

std::string boundFacts(SAFEARRAY* array, UINT dimension) {
  // -99 stays in an output the call did not write.
  LONG lower = -99, upper = -99;
  HRESULT lowerHr = SafeArrayGetLBound(array, dimension, &lower);
  HRESULT upperHr = SafeArrayGetUBound(array, dimension, &upper);
  return "lbound " + hresult(lowerHr) + " " + number(static_cast<long long>(lower)) + " ubound " +
         hresult(upperHr) + " " + number(static_cast<long long>(upper));
}

void safeArrayShapes() {
  section("safearray create");
  for (VARTYPE type : std::initializer_list<VARTYPE>{
           VT_I1, VT_UI1, VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, VT_BSTR, VT_VARIANT, VT_UNKNOWN,
           VT_DISPATCH, VT_I8, VT_INT, VT_ERROR, VT_EMPTY, VT_NULL, 15}) {
    // Three elements from index -1, the same bound for every element type.
    SAFEARRAYBOUND bound{3, -1};
    SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
    row("SafeArrayCreate " + typeName(type), arrayFacts(array));
    SafeArrayDestroy(array);
  }
  SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 1}, {4, -2}};
  SAFEARRAY* cube = SafeArrayCreate(VT_I4, 3, bounds);
  row("SafeArrayCreate 3 dims", arrayFacts(cube));
  // Dimensions 0 and 4 lie outside the three the array has.
  for (UINT dimension : {0u, 1u, 2u, 3u, 4u}) {
    row("3 dims bounds of dimension " + number(dimension), boundFacts(cube, dimension));
  }
  SafeArrayDestroy(cube);
  // Zero dimensions, even though a bounds pointer is passed.
  SAFEARRAY* noDimensions = SafeArrayCreate(VT_I4, 0, bounds);
  row("SafeArrayCreate 0 dims", arrayFacts(noDimensions));
  SafeArrayDestroy(noDimensions);
  SAFEARRAYBOUND emptyBound{0, 5};
  SAFEARRAY* emptyArray = SafeArrayCreate(VT_I4, 1, &emptyBound);
  row("SafeArrayCreate 0 elements", arrayFacts(emptyArray) + " " + boundFacts(emptyArray, 1));
  SafeArrayDestroy(emptyArray);
  SAFEARRAY* vector = SafeArrayCreateVector(VT_R8, 10, 4);
  row("SafeArrayCreateVector R8", arrayFacts(vector) + " " + boundFacts(vector, 1));
  SafeArrayDestroy(vector);
  row("SafeArrayDestroy null", hresult(SafeArrayDestroy(nullptr)));
}

void safeArrayIndices() {
  section("safearray index");
  // Indices -2 to 2 exist; the loop probes from -4 to 4, two past each end.
  SAFEARRAYBOUND bound{5, -2};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 1, &bound);
  for (LONG index = -4; index <= 4; ++index) {
    // index * 100 differs for each index, so a read from the wrong slot shows.
    LONG value = index * 100;
    HRESULT put = SafeArrayPutElement(array, &index, &value);
    LONG read = -1;
    HRESULT get = SafeArrayGetElement(array, &index, &read);
    void* pointer = nullptr;
    HRESULT ptr = SafeArrayPtrOfIndex(array, &index, &pointer);
    std::string offset =
        pointer == nullptr
            ? "null"
            : number(static_cast<char*>(pointer) - static_cast<char*>(array->pvData));
    row("index " + number(static_cast<long long>(index)),
        "put " + hresult(put) + " get " + hresult(get) + " " +
            number(static_cast<long long>(read)) + " ptr " + hresult(ptr) + " offset " + offset);
  }
  SafeArrayDestroy(array);

  SAFEARRAYBOUND square[] = {{2, 1}, {2, 1}};
  SAFEARRAY* matrix = SafeArrayCreate(VT_I2, 2, square);
  // Indices 1 and 2 exist in each dimension; {0,1}, {1,3} and {3,1} each step out of one.
  LONG indices[][2] = {{1, 1}, {2, 2}, {0, 1}, {1, 3}, {3, 1}};
  for (LONG* at : indices) {
    SHORT value = 5;
    row("2 dims index " + number(static_cast<long long>(at[0])) + "," +
            number(static_cast<long long>(at[1])),
        "put " + hresult(SafeArrayPutElement(matrix, at, &value)));
  }
  SafeArrayDestroy(matrix);
}

void safeArrayLocks() {
  section("safearray locks");
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
  // The lambda reads cLocks only when then calls it, after each call has returned.
  auto locks = [array] { return "cLocks=" + number(array->cLocks); };
  row("lock", then(SafeArrayLock(array), locks));
  row("lock again", then(SafeArrayLock(array), locks));
  row("destroy while locked", then(SafeArrayDestroy(array), locks));
  row("unlock", then(SafeArrayUnlock(array), locks));
  row("unlock", then(SafeArrayUnlock(array), locks));
  row("unlock unlocked", then(SafeArrayUnlock(array), locks));
  void* data = nullptr;
  row("access data", then(SafeArrayAccessData(array, &data), [&] {
        return locks() + " data is pvData " + yes(data == array->pvData);
      }));
  row("destroy while accessed", then(SafeArrayDestroy(array), locks));
  row("unaccess data", then(SafeArrayUnaccessData(array), locks));
  row("unaccess again", then(SafeArrayUnaccessData(array), locks));
  row("destroy", hresult(SafeArrayDestroy(array)));
  row("lock null", hresult(SafeArrayLock(nullptr)));
  row("unlock null", hresult(SafeArrayUnlock(nullptr)));
}

void safeArrayElements() {
  section("safearray elements");
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
  BSTR original = SysAllocString(OLESTR("first"));
  LONG index = 0;
  row("put BSTR", hresult(SafeArrayPutElement(texts, &index, original)));
  BSTR* cells = static_cast<BSTR*>(texts->pvData);
  row("stored BSTR", bstrText(cells[0]) + " is a copy " + yes(cells[0] != original));
  SysFreeString(original);
  BSTR read = nullptr;
  row("get BSTR", then(SafeArrayGetElement(texts, &index, &read),
                       [&] { return bstrText(read) + " is a copy " + yes(read != cells[0]); }));
  SysFreeString(read);
  index = 1;
  read = SysAllocString(OLESTR("x"));
  BSTR kept = read;
  row("get unset BSTR", then(SafeArrayGetElement(texts, &index, &read),
                             [&] { return bstrText(read) + " overwritten " + yes(read != kept); }));
  // If get replaced read, the new string is freed here and kept on the next line; otherwise read
  // still equals kept, which is freed once.
  if (read != kept) SysFreeString(read);
  SysFreeString(kept);
  row("put null BSTR", then(SafeArrayPutElement(texts, &index, nullptr),
                            [&] { return bstrText(static_cast<BSTR*>(texts->pvData)[1]); }));
  SAFEARRAY* copy = nullptr;
  HRESULT copied = SafeArrayCopy(texts, &copy);
  std::string first = "none";
  if (copy != nullptr) {
    BSTR copiedText = static_cast<BSTR*>(copy->pvData)[0];
    first = bstrText(copiedText) + " is a copy " + yes(copiedText != cells[0]);
  }
  row("copy BSTR array", hresult(copied) + " " + arrayFacts(copy) + " element " + first);
  SafeArrayDestroy(copy);
  SafeArrayDestroy(texts);

  // Two elements from index 1, so index 2 is the second and still unset.
  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 1, 2);
  Value element(text("inner"));
  index = 1;
  row("put VARIANT", hresult(SafeArrayPutElement(variants, &index, &element.v)));
  VARIANT* stored = static_cast<VARIANT*>(variants->pvData);
  row("stored VARIANT",
      describe(stored[0]) + " is a copy " + yes(stored[0].bstrVal != element.v.bstrVal));
  // out holds I4 5 before the get, so the row shows whether the get replaced it.
  Value out(i4(5));
  row("get VARIANT", then(SafeArrayGetElement(variants, &index, &out.v), [&] {
        return describe(out.v) + " is a copy " + yes(out.v.bstrVal != stored[0].bstrVal);
      }));
  index = 2;
  Value unset;
  row("get unset VARIANT",
      then(SafeArrayGetElement(variants, &index, &unset.v), [&] { return describe(unset.v); }));
  Value number42(i4(42));
  row("put I4 VARIANT", then(SafeArrayPutElement(variants, &index, &number42.v),
                             [&] { return describe(stored[1]); }));
  SafeArrayDestroy(variants);
}

// Writes r*10+c at (r, c) of a 3 x 4 array through the indexed calls and
// prints the data block: it shows which dimension varies fastest, and which
// end of the index list names dimension 1.
void safeArrayOrder() {
  section("safearray order");
  SAFEARRAYBOUND bounds[] = {{3, 0}, {4, 1}};
  // The first dimension takes indices 0 to 2, the second 1 to 4.
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
  row("3 x 4", arrayFacts(array) + " " + boundFacts(array, 1) + " " + boundFacts(array, 2));
  for (LONG first = 0; first < 3; ++first) {
    for (LONG second = 1; second <= 4; ++second) {
      LONG indices[] = {first, second};
      // Element (2, 3) holds 23. The data block reads 1 2 3 4 11 ... if the second index varies
      // fastest, or 1 11 21 2 ... if the first does.
      LONG value = first * 10 + second;
      HRESULT hr = SafeArrayPutElement(array, indices, &value);
      // Only failures print, so a run where every put succeeds adds no rows here.
      if (FAILED(hr)) row("put " + number(static_cast<long long>(first)), hresult(hr));
    }
  }
  std::string block;
  const LONG* data = static_cast<const LONG*>(array->pvData);
  // Reads all twelve LONGs of the 3 x 4 block in storage order.
  for (int i = 0; i < 12; ++i) block += number(static_cast<long long>(data[i])) + " ";
  row("data block", block);
  LONG indices[] = {2, 3};
  void* pointer = nullptr;
  HRESULT hr = SafeArrayPtrOfIndex(array, indices, &pointer);
  row("PtrOfIndex {2,3}",
      hresult(hr) + " element " +
          (pointer ? number(static_cast<const LONG*>(pointer) - data) : "none"));
  SafeArrayDestroy(array);
}

// ---- VariantCopy / VariantClear -------------------------------------------

void variantCopyAndClear() {
  section("variant copy and clear");
  {
    SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 3);
    // The elements are 0, 7 and 14, so a copy of the wrong data shows.
    for (LONG i = 0; i < 3; ++i) static_cast<LONG*>(numbers->pvData)[i] = 7 * i;
    Value holder(make(VT_ARRAY | VT_I4, [numbers](VARIANT& v) { v.parray = numbers; }));
    Value copy;
    HRESULT hr = VariantCopy(&copy.v, &holder.v);
    std::string data = "none";
    if (SUCCEEDED(hr) && copy.v.parray != nullptr) {
      const LONG* copied = static_cast<const LONG*>(copy.v.parray->pvData);
      data = number(static_cast<long long>(copied[0])) + "," +
             number(static_cast<long long>(copied[1])) + "," +
             number(static_cast<long long>(copied[2])) + " new array " +
             yes(copy.v.parray != numbers) + " " + arrayFacts(copy.v.parray);
    }
    row("copy ARRAY|I4", hresult(hr) + " " + typeName(copy.v.vt) + " " + data);
    row("clear ARRAY|I4", then(VariantClear(&copy.v), [&] { return describe(copy.v); }));
    // Locked before the clear, to see whether a clear refuses a locked array.
    SafeArrayLock(numbers);
    HRESULT locked = VariantClear(&holder.v);
    row("clear locked ARRAY|I4", then(locked, [&] { return typeName(holder.v.vt); }));
    // A refused clear leaves the array alive and locked; one that went ahead
    // took it away, and it must not be touched again.
    if (FAILED(locked)) {
      SafeArrayUnlock(numbers);
      SafeArrayDestroy(numbers);
    }
    // Retagged empty whichever way the clear went, so the holder's destructor does not clear the
    // array a second time.
    holder.v.vt = VT_EMPTY;
  }
  {
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
    // The holder's Value owns both the array and its BSTR; the copy's Value owns whatever
    // VariantCopy made.
    static_cast<BSTR*>(texts->pvData)[0] = SysAllocString(OLESTR("t"));
    Value holder(make(VT_ARRAY | VT_BSTR, [texts](VARIANT& v) { v.parray = texts; }));
    Value copy;
    HRESULT hr = VariantCopy(&copy.v, &holder.v);
    std::string element = "none";
    if (SUCCEEDED(hr) && copy.v.parray != nullptr) {
      BSTR copied = static_cast<BSTR*>(copy.v.parray->pvData)[0];
      element =
          bstrText(copied) + " is a copy " + yes(copied != static_cast<BSTR*>(texts->pvData)[0]);
    }
    row("copy ARRAY|BSTR", hresult(hr) + " " + element);
  }
  {
    LONG referenced = 5;
    // A plain VARIANT pointing at a local; only the copy lives in a Value.
    VARIANT reference = make(VT_BYREF | VT_I4, [&](VARIANT& v) { v.plVal = &referenced; });
    Value copy;
    HRESULT hr = VariantCopy(&copy.v, &reference);
    row("copy BYREF|I4", hresult(hr) + " " + typeName(copy.v.vt) + " same referent " +
                             yes(copy.v.plVal == &referenced));
    row("clear BYREF|I4", then(VariantClear(&copy.v), [&] {
          return describe(copy.v) + " referent " + number(static_cast<long long>(referenced));
        }));
  }
  {
    BSTR referenced = SysAllocString(OLESTR("kept"));
    VARIANT reference = make(VT_BYREF | VT_BSTR, [&](VARIANT& v) { v.pbstrVal = &referenced; });
    Value copy;
    HRESULT hr = VariantCopy(&copy.v, &reference);
    row("copy BYREF|BSTR", hresult(hr) + " " + typeName(copy.v.vt) + " same referent " +
                               yes(copy.v.pbstrVal == &referenced));
    // The reference itself is cleared, not its copy, to show what clearing a BYREF|BSTR does to
    // the tag and the referent.
    row("clear BYREF|BSTR", then(VariantClear(&reference), [&] {
          return describe(reference) + " referent " + bstrText(referenced);
        }));
    SysFreeString(referenced);
  }
  {
    Value inner(text("in"));
    VARIANT reference = make(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { v.pvarVal = &inner.v; });
    Value copy;
    HRESULT hr = VariantCopy(&copy.v, &reference);
    row("copy BYREF|VARIANT", hresult(hr) + " " + typeName(copy.v.vt) + " same referent " +
                                  yes(copy.v.pvarVal == &inner.v));
  }
  {
    // Three units with a zero between them, so a copy that stops at the zero prints only "a".
    const OLECHAR units[] = {'a', 0, 'b'};
    Value withZero(bstr(units, 3));
    Value copy;
    row("copy BSTR with zero",
        then(VariantCopy(&copy.v, &withZero.v), [&] { return describe(copy.v); }));
    Value nullText(nullBstr());
    Value copyOfNull;
    row("copy null BSTR",
        then(VariantCopy(&copyOfNull.v, &nullText.v), [&] { return describe(copyOfNull.v); }));
    Value over(text("old"));
    row("copy over BSTR",
        then(VariantCopy(&over.v, &withZero.v), [&] { return describe(over.v); }));
    // Source and destination are the same VARIANT.
    row("copy onto itself", then(VariantCopy(&over.v, &over.v), [&] { return describe(over.v); }));
  }
  // VT_CLSID is a valid tag (VariantClear takes it), yet no VARIANT holds
  // a CLSID to copy.
  for (VARTYPE bad : {VARTYPE(15), VARTYPE(VT_VECTOR | VT_I4), VARTYPE(0x7F), VARTYPE(VT_CLSID),
                      VARTYPE(VT_BYREF | VT_CLSID), VARTYPE(VT_ARRAY | VT_CLSID)}) {
    VARIANT source{};
    // Only the tag is set; the payload is zero.
    source.vt = bad;
    Value destination(i4(3));
    row("copy " + typeName(bad),
        then(VariantCopy(&destination.v, &source), [&] { return describe(destination.v); }));
    row("clear " + typeName(bad), then(VariantClear(&source), [&] { return typeName(source.vt); }));
  }
}

void variantInit() {
  section("variant init");
  VARIANT value;
  // Fills the VARIANT with a non-zero byte first, so only bytes VariantInit writes come out zero.
  std::memset(&value, 0xCD, sizeof value);
  VariantInit(&value);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  row("VariantInit over a used value",
      "every byte zero " +
          yes(std::all_of(bytes, bytes + sizeof value, [](unsigned char b) { return b == 0; })));
}

// ---- GUIDs ----------------------------------------------------------------

std::string guidText(const GUID& guid) {
  OLECHAR text[39];
  // 38 characters (32 hex digits, four dashes and two braces) plus the terminator make 39, the
  // count StringFromGUID2 returns when it writes the whole text.
  return StringFromGUID2(guid, text, 39) == 39 ? escaped(text, 38) : "unwritten";
}

// StringFromGUID2 as C code calls it: the GUID by pointer.
int stringFromGuidPointer(const GUID* guid, LPOLESTR buffer, int capacity) {
#ifdef _WIN32
  using CSignature = int(WINAPI*)(const GUID*, LPOLESTR, int);
  // On Windows the C++ declaration takes the GUID by reference. Cast to the C form, which takes
  // its address, the function can be passed a null GUID. The portable layer's declaration takes
  // the pointer as it is.
  return reinterpret_cast<CSignature>(reinterpret_cast<void (*)()>(&StringFromGUID2))(guid, buffer,
                                                                                      capacity);
#else
  return StringFromGUID2(guid, buffer, capacity);
#endif
}

void guids() {
  section("guid text");
  // Malformed GUID text fails, keeping the fields read before the fault;
  // the marker shows what was left untouched.
  for (const char* t :
       {"{01234567-89AB-CDEF-0123-456789ABCDEF}", "{01234567-89ab-cdef-0123-456789abcdef}",
        "{01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567-89AB-CDEF-0123-456789ABCDEF}x",
        "{01234567-89AB-CDEF-0123-456789ABCDEF0}", "{01234567-89AB-CDEF-0123-456789ABCDE}",
        "{01234567-89AB-CDEF-0123-456789ABCDEG}", "{01234567-89AB-CDEF-0123_456789ABCDEF}",
        "{01234567-89AB-CDEF-0x23-456789ABCDEF}", "{01234567-89AB-CDEF+0123-456789ABCDEF}",
        "{01234567-89AB-CxEF-0123-456789ABCDEF}", "{01234567+89AB-CDEF-0123-456789ABCDEF}",
        "{0123456-789AB-CDEF-0123-456789ABCDEF}", "{+1234567-89AB-CDEF-0123-456789ABCDEF}",
        "{01234567-89AB-CDEF-0123-456789ABCDEF)", "{12", "{",
        "01234567-89AB-CDEF-0123-456789ABCDEF", "Not.Registered.Anywhere"}) {
    Value value(text(t));
    CLSID clsid;
    // A known fill, so guidText shows which fields a failing parse wrote.
    std::memset(&clsid, 0xAB, sizeof clsid);
    HRESULT hr = CLSIDFromString(value.v.bstrVal, &clsid);
    row("CLSIDFromString " + describe(value.v), then(hr, [&] { return guidText(clsid); }));
  }
  OLECHAR buffer[39];
  // Any write to the buffer changes its first unit.
  buffer[0] = 'x';
  row("StringFromGUID2 null GUID", "returns " + number(stringFromGuidPointer(nullptr, buffer, 39)) +
                                       " buffer untouched " + yes(buffer[0] == 'x'));
}

// ---- registry ---------------------------------------------------------------

// Reads whose answer does not depend on what is registered: a key that no
// registration has, and arguments that are refused.
void registryReads() {
  section("registry");
  // A GUID that no registration uses, so the answer does not depend on what is installed.
  const OLECHAR* missing = OLESTR("CLSID\\{01234567-89AB-CDEF-0123-456789ABCDEF}\\Replay");
  OLECHAR buffer[8];
  DWORD bytes = sizeof buffer;
  const auto read = [&](HKEY key, DWORD flags, PVOID data, LPDWORD size) {
    // RegGetValueW returns a Win32 status rather than an HRESULT, so it prints as a decimal
    // number.
    return "returns " +
           number(RegGetValueW(key, missing, OLESTR("Mode"), flags, nullptr, data, size));
  };
  row("RegGetValueW missing key", read(HKEY_CLASSES_ROOT, RRF_RT_REG_SZ, buffer, &bytes));
  // Asks for the size alone, with no data buffer.
  row("RegGetValueW missing key, size only", read(HKEY_CLASSES_ROOT, RRF_RT_ANY, nullptr, &bytes));
  row("RegGetValueW no type allowed", read(HKEY_CLASSES_ROOT, 0, buffer, &bytes));
  row("RegGetValueW buffer without size", read(HKEY_CLASSES_ROOT, RRF_RT_REG_SZ, buffer, nullptr));
  row("RegGetValueW missing key under the user's classes",
      read(HKEY_CURRENT_USER, RRF_RT_REG_SZ, buffer, &bytes));
}

// ---- apartments -----------------------------------------------------------

// Each scenario runs on a fresh thread, which starts outside any apartment.
template <typename Scenario>
void onFreshThread(Scenario scenario) {
  // Joined before returning, so the scenario's rows come out in order, and no two threads run the
  // table's code at the same time.
  std::thread thread(scenario);
  thread.join();
}

void apartments() {
  section("apartments");
  onFreshThread([] {
    row("MTA", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    row("MTA again", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    row("then STA", hresult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    CoUninitialize();
    CoUninitialize();
    row("MTA after two uninitialisations", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    CoUninitialize();
  });
  onFreshThread([] {
    row("STA", hresult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    row("STA again", hresult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    row("then MTA", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    CoUninitialize();
    CoUninitialize();
    row("MTA after leaving STA", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    CoUninitialize();
  });
  onFreshThread([] {
    row("CoInitialize", hresult(CoInitialize(nullptr)));
    row("then MTA", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    row("then STA with DISABLE_OLE1DDE",
        hresult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)));
    CoUninitialize();
    CoUninitialize();
  });
  // An uninitialisation with no initialisation before it, then a normal MTA entry.
  onFreshThread([] {
    CoUninitialize();
    row("MTA after a stray uninitialisation",
        hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    CoUninitialize();
  });
  onFreshThread([] {
    row("MTA with SPEED_OVER_MEMORY",
        hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_SPEED_OVER_MEMORY)));
    CoUninitialize();
  });
  onFreshThread([] {
    int reserved = 0;
    HRESULT hr = CoInitializeEx(&reserved, COINIT_MULTITHREADED);
    row("MTA with a reserved pointer", hresult(hr));
    // Undone only when it succeeded, since a refused initialisation has nothing to undo.
    if (SUCCEEDED(hr)) CoUninitialize();
  });
  onFreshThread([] {
    row("MTA on the first thread", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    // The nested threads start while the first thread is in the MTA.
    onFreshThread([] {
      row("MTA on a second thread", hresult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
      CoUninitialize();
    });
    onFreshThread([] {
      row("STA on a third thread", hresult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
      CoUninitialize();
    });
    CoUninitialize();
  });
}

// ---- apartment types, the MTA's usage and the Global Interface Table -----

std::string apartmentType() {
  // Both outputs keep their preset values if the call does not write them; they print as numbers.
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  const HRESULT hr = CoGetApartmentType(&type, &qualifier);
  return hresult(hr) + " type=" + std::to_string(type) + " qualifier=" + std::to_string(qualifier);
}

// The table's entries: an object of the thread that registers it, whose
// references the table takes and gives back.
class TableObject final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    // Only IUnknown is offered. A successful query adds a reference, which the caller gives back
    // with Release.
    if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Release never frees anything, since the object lives on the scenario thread's stack. The count
  // only shows whether the table gave back every reference it took.
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  ULONG references() const { return references_; }

 private:
  // Atomic because the table may take or give back references from another thread, as in the get
  // on a fresh thread.
  std::atomic<ULONG> references_{1};
};

IGlobalInterfaceTable* interfaceTable(HRESULT& hr) {
  IGlobalInterfaceTable* table = nullptr;
  // hr reports the creation's code, and table stays null when creation fails.
  hr = CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                        IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table));
  return table;
}

void apartmentTypes() {
  section("apartment types");
  onFreshThread([] { row("without COM", apartmentType()); });
  onFreshThread([] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    row("MTA", apartmentType());
    // A thread without COM beside one that is in the MTA.
    onFreshThread([] { row("without COM while a thread is in the MTA", apartmentType()); });
    CoUninitialize();
  });
  onFreshThread([] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    row("the process's first STA", apartmentType());
    onFreshThread([] {
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      row("a second STA", apartmentType());
      CoUninitialize();
    });
    onFreshThread([] { row("without COM beside STAs only", apartmentType()); });
    CoUninitialize();
  });
  onFreshThread([] {
    // Preset to null, so the row shows whether CoIncrementMTAUsage wrote a cookie.
    CO_MTA_USAGE_COOKIE cookie = nullptr;
    row("CoIncrementMTAUsage without COM",
        hresult(CoIncrementMTAUsage(&cookie)) + " cookie=" + yes(cookie != nullptr));
    row("then without COM", apartmentType());
    onFreshThread([] {
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      row("an STA while the usage lasts", apartmentType());
      CoUninitialize();
    });
    row("CoDecrementMTAUsage", hresult(CoDecrementMTAUsage(cookie)));
    row("then without COM again", apartmentType());
  });
}

void interfaceTable() {
  section("global interface table");
  onFreshThread([] {
    HRESULT hr = S_OK;
    interfaceTable(hr);
    row("CoCreateInstance without COM", hresult(hr));
  });
  onFreshThread([] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HRESULT hr = S_OK;
    IGlobalInterfaceTable* table = interfaceTable(hr);
    row("CoCreateInstance in the MTA", hresult(hr) + " table=" + yes(table != nullptr));
    if (table == nullptr) {
      CoUninitialize();
      return;
    }
    // Outlives every use of the table: both registrations are revoked before the scenario returns.
    TableObject object;
    DWORD cookie = 0;
    // cookie may be rewritten by the two registrations after this one. It is revoked at the end,
    // whatever they left in it.
    row("register", then(table->RegisterInterfaceInGlobal(&object, IID_IUnknown, &cookie),
                         [&] { return "cookie=" + yes(cookie != 0); }));
    row("register as an interface it lacks",
        hresult(table->RegisterInterfaceInGlobal(&object, IID_IDispatch, &cookie)));
    row("register null", hresult(table->RegisterInterfaceInGlobal(nullptr, IID_IUnknown, &cookie)));
    DWORD registered = 0;
    table->RegisterInterfaceInGlobal(&object, IID_IUnknown, &registered);
    IUnknown* got = nullptr;
    row("get in the same apartment",
        then(
            table->GetInterfaceFromGlobal(registered, IID_IUnknown, reinterpret_cast<void**>(&got)),
            [&] { return "the object=" + yes(got == &object); }));
    if (got != nullptr) got->Release();
    // Captured by reference; safe only because onFreshThread joins before the scenario goes on.
    onFreshThread([&] {
      IUnknown* there = nullptr;
      row("get on a thread without COM, an implicit MTA member",
          then(table->GetInterfaceFromGlobal(registered, IID_IUnknown,
                                             reinterpret_cast<void**>(&there)),
               [&] { return "the object=" + yes(there == &object); }));
      if (there != nullptr) there->Release();
    });
    row("revoke", hresult(table->RevokeInterfaceFromGlobal(registered)));
    // got still holds the pointer from the earlier get, so null=yes shows the failed call wrote
    // null.
    row("get after revoke", then(table->GetInterfaceFromGlobal(registered, IID_IUnknown,
                                                               reinterpret_cast<void**>(&got)),
                                 [&] { return "null=" + yes(got == nullptr); }));
    row("revoke again", hresult(table->RevokeInterfaceFromGlobal(registered)));
    table->RevokeInterfaceFromGlobal(cookie);
    // Back to 1 once every revocation and Release has given its references back.
    row("every reference given back", yes(object.references() == 1));
    table->Release();
    CoUninitialize();
  });
}

// ---- condition variables --------------------------------------------------

std::string sleepOutcome(BOOL slept) {
  // GetLastError is read right after the failing sleep, before any other call can change it.
  return slept ? std::string("TRUE") : "FALSE error=" + std::to_string(GetLastError());
}

void conditionVariables() {
  section("condition variables");
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE changed;
  InitializeCriticalSection(&lock);
  InitializeConditionVariable(&changed);

  EnterCriticalSection(&lock);
  // Both sleeps run with no one to wake them, so each ends when its time is up.
  row("sleep 0 ms unwoken", sleepOutcome(SleepConditionVariableCS(&changed, &lock, 0)));
  row("sleep 20 ms unwoken", sleepOutcome(SleepConditionVariableCS(&changed, &lock, 20)));
  BOOL enteredElsewhere = TRUE;
  // A fresh thread tries the section: TryEnter fails only if this thread took it back after the
  // sleeps.
  onFreshThread([&] {
    enteredElsewhere = TryEnterCriticalSection(&lock);
    if (enteredElsewhere) LeaveCriticalSection(&lock);
  });
  row("section held again after the sleep", yes(!enteredElsewhere));

  // The waker can enter only while the sleeper has given the section up.
  bool told = false;
  std::thread waker([&] {
    EnterCriticalSection(&lock);
    told = true;
    WakeAllConditionVariable(&changed);
    LeaveCriticalSection(&lock);
  });
  BOOL slept = TRUE;
  while (!told && slept) slept = SleepConditionVariableCS(&changed, &lock, INFINITE);
  row("sleep woken by another thread", sleepOutcome(slept) + " told=" + yes(told));
  // The waker may still be waiting to leave the section, so it is released before the join.
  LeaveCriticalSection(&lock);
  waker.join();
  // A condition variable has no delete function; only the section is deleted.
  DeleteCriticalSection(&lock);
}

}  // namespace

int main() {
  coercionMatrix();
  textToNumber();
  textAndBooleans();
  realsToText();
  coercionRules();
  bstrLengths();
  safeArrayShapes();
  safeArrayIndices();
  safeArrayLocks();
  safeArrayElements();
  safeArrayOrder();
  variantCopyAndClear();
  variantInit();
  guids();
  registryReads();
  apartments();
  apartmentTypes();
  interfaceTable();
  conditionVariables();
  // The count line is the last line on stdout, so an output cut short lacks it or shows a smaller
  // count.
  std::printf("end | %d cases\n", caseCount);
  return 0;
}
