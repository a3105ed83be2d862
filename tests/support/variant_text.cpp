/*
 * Turns a VARIANT into one line of text for tests to compare. variantText prefixes scalars with
 * their type name and hands arrays to arrayText. elementText writes each element, going back
 * through variantText for VARIANT elements. Type names come from value_text::typeName, falling
 * back to the number. quotedText escapes UTF-16 text into ASCII.
 */
#include "variant_text.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>

#include "value_text/type_name.h"

namespace vardelon::testing {
namespace {

std::string typeName(VARTYPE type) {
  const char* name = value_text::typeName(type);
  return name != nullptr ? name : "VT " + std::to_string(type);
}

template <typename Integer>
std::string integerText(Integer value) {
  // Unary plus promotes character types, so a CHAR of 'A' prints as "65" and not as a letter.
  return std::to_string(+value);
}

// Six significant digits, as a stream writes a number, or more where six
// would show a different value.
template <typename Real>
std::string realText(Real value) {
  char digits[64];
  // The loop raises the precision until the text reads back as the same value. For example,
  // 123456.7 gives "123457" at 6, which reads back differently, then "123456.7" at 7. It stops at
  // max_digits10 even when nothing compares equal, as with NaN.
  for (int precision = 6;; ++precision) {
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value,
                                                       std::chars_format::general, precision);
    std::string text(std::begin(digits), written.ptr);
    Real readBack{};
    std::from_chars(text.data(), text.data() + text.size(), readBack);
    if (readBack == value || precision >= std::numeric_limits<Real>::max_digits10) return text;
  }
}

// The element of `type` stored at `data`, without its type name for scalars.
std::string elementText(VARTYPE type, const void* data) {
  switch (type) {
    case VT_I1:
      return integerText(*static_cast<const CHAR*>(data));
    case VT_I2:
      return integerText(*static_cast<const SHORT*>(data));
    case VT_I4:
      return integerText(*static_cast<const LONG*>(data));
    case VT_R4:
      return realText(*static_cast<const FLOAT*>(data));
    case VT_R8:
      return realText(*static_cast<const DOUBLE*>(data));
    case VT_BOOL:
      return integerText(*static_cast<const VARIANT_BOOL*>(data));
    case VT_BSTR: {
      const BSTR text = *static_cast<const BSTR*>(data);
      // A null BSTR prints as null, so it differs from an empty "". SysStringLen keeps any
      // embedded zero units.
      return text == nullptr ? "null" : quotedText({text, SysStringLen(text)});
    }
    case VT_VARIANT:
      return variantText(*static_cast<const VARIANT*>(data));
    default:
      return "?";
  }
}

std::string arrayText(VARTYPE elementType, SAFEARRAY* array) {
  std::string text = "ARRAY " + typeName(elementType);
  if (array == nullptr) return text + " null";
  text += " ";
  std::size_t count = 1;
  // Dimension d is read from rgsabound[cDims - d], since the bounds are stored in reverse order.
  // Each bracket shows the lower bound and the element count, not the upper bound: [0:2] is two
  // elements from 0. count is the product, so a 2 by 3 array prints 6 elements, and an empty one
  // prints {}.
  for (UINT dimension = 1; dimension <= SafeArrayGetDim(array); ++dimension) {
    const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - dimension];
    text += "[" + std::to_string(bound.lLbound) + ":" + std::to_string(bound.cElements) + "]";
    count *= bound.cElements;
  }
  text += " {";
  const auto* data = static_cast<const unsigned char*>(array->pvData);
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) text += ", ";
    // Elements are read in storage order, cbElements bytes apart.
    text += elementText(elementType, data + index * array->cbElements);
  }
  return text + "}";
}

}  // namespace

std::string quotedText(std::u16string_view text) {
  std::string out = "\"";
  for (const char16_t unit : text) {
    if (unit == 0) {
      out += "\\0";
    } else if (unit >= 0x20 && unit < 0x7f && unit != '"' && unit != '\\') {
      out += static_cast<char>(unit);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
      out += escaped;
    }
  }
  return out + "\"";
}

std::string variantText(const VARIANT& value) {
  const VARTYPE type = V_VT(&value);
  // Any array flag routes to arrayText, with the element type taken from the low type bits.
  if (type & VT_ARRAY) return arrayText(type & VT_TYPEMASK, V_ARRAY(&value));
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      return typeName(type);
    case VT_I1:
      return "I1 " + elementText(type, &V_I1(&value));
    case VT_I2:
      return "I2 " + elementText(type, &V_I2(&value));
    case VT_I4:
      return "I4 " + elementText(type, &V_I4(&value));
    case VT_R4:
      return "R4 " + elementText(type, &V_R4(&value));
    case VT_R8:
      return "R8 " + elementText(type, &V_R8(&value));
    case VT_BOOL:
      return "BOOL " + elementText(type, &V_BOOL(&value));
    case VT_BSTR:
      return "BSTR " + elementText(type, &V_BSTR(&value));
    // Only the kind is printed here, never the value it points to.
    case VT_BYREF | VT_VARIANT:
      return "BYREF VARIANT";
    default:
      // Other types print just their name, without their value.
      return typeName(type);
  }
}

}  // namespace vardelon::testing
