/*
 * Writes VARIANTs as text through one table that pairs each element type with its prefix and a
 * writer for one element's bytes. appendValue handles by-reference variants, empty, null and
 * scalars itself and sends arrays to appendArray. appendArray looks up the element type, walks one
 * or two dimensions and calls the table's writer on each element. The variant writer re-enters
 * appendValue, so each element of a variant vector is written with its own type.
 */
#include "value_text/value_writer.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "value_text/formatted_text.h"

namespace vardelon::value_text {
namespace {

// The per-type facts of the writer: the prefix that names a type and how one
// element of it is written.
struct WrittenType {
  VARTYPE type;
  const char* prefix;
  // Takes the element's address, not its value; each writer copies the bytes out with memcpy, so
  // no alignment of the element is assumed.
  void (*append)(std::string& out, const void* element);
};

template <typename Number>
void appendNumber(std::string& out, const void* element) {
  Number number;
  std::memcpy(&number, element, sizeof number);
  // std::to_chars without a format gives the shortest text that reads back exactly; when it fails,
  // nothing is appended.
  char digits[40];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  if (error == std::errc()) out.append(digits, end);
}

void appendBoolean(std::string& out, const void* element) {
  VARIANT_BOOL flag;
  std::memcpy(&flag, element, sizeof flag);
  // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
  out += flag != VARIANT_FALSE ? "true" : "false";
}

void appendText(std::string& out, const void* element) {
  BSTR text;
  std::memcpy(&text, element, sizeof text);
  appendQuotedText(out, text, SysStringLen(text));
}

void appendVariant(std::string& out, const void* element) {
  appendValue(out, *static_cast<const VARIANT*>(element));
}

constexpr WrittenType kTypes[] = {
    {VT_I1, "byte", appendNumber<std::int8_t>},
    {VT_I2, "short", appendNumber<std::int16_t>},
    {VT_I4, "int", appendNumber<std::int32_t>},
    {VT_R4, "float", appendNumber<float>},
    {VT_R8, "double", appendNumber<double>},
    {VT_BOOL, "boolean", appendBoolean},
    {VT_BSTR, "text", appendText},
    {VT_VARIANT, "variant", appendVariant},
};

// Linear scan; null for any type not in the table, including every tag with flag bits.
const WrittenType* findType(VARTYPE type) {
  for (const WrittenType& row : kTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

void appendUnsupported(std::string& out, VARTYPE type) {
  // Four zero-padded hex digits; an array of a refused type shows its VT_ARRAY bit, e.g.
  // VT_ARRAY|VT_I4 prints unsupported:0x2003.
  appendFormatted(out, "unsupported:0x%04x", static_cast<unsigned>(type));
}

// The extent of `dimension`, zero when the bounds cannot be read.
std::size_t extent(SAFEARRAY* array, UINT dimension) {
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(array, dimension, &lower)) ||
      FAILED(SafeArrayGetUBound(array, dimension, &upper)) || upper < lower) {
    return 0;
  }
  // Computed in long long so that the widest LONG bounds cannot overflow; lower 1 and upper 3 give
  // 3.
  return static_cast<std::size_t>(static_cast<long long>(upper) - lower + 1);
}

// `count` elements from `data`, comma-separated.
void appendElements(std::string& out, const WrittenType& type, const std::byte* data,
                    std::size_t size, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    // Elements lie the array's own element size apart, not the size the writer reads.
    type.append(out, data + i * size);
  }
}

// A vector as {x, y}; a matrix as [[x, y], [z, w]] with element [i][j] at
// i * columns + j, the layout the simulator reads and the library converts.
void appendArray(std::string& out, VARTYPE elementType, SAFEARRAY* array) {
  const WrittenType* type = findType(elementType);
  const UINT dimensions = array != nullptr ? SafeArrayGetDim(array) : 0;
  // Refuses element types not in the table, zero or more than two dimensions, and matrices of text
  // or variants.
  if (type == nullptr || dimensions < 1 || dimensions > 2 ||
      (dimensions == 2 && (elementType == VT_BSTR || elementType == VT_VARIANT))) {
    appendUnsupported(out, static_cast<VARTYPE>(VT_ARRAY | elementType));
    return;
  }
  void* block = nullptr;
  // Every path past this point reaches SafeArrayUnaccessData at the end.
  if (FAILED(SafeArrayAccessData(array, &block))) {
    appendUnsupported(out, static_cast<VARTYPE>(VT_ARRAY | elementType));
    return;
  }
  const auto* data = static_cast<const std::byte*>(block);
  const std::size_t size = SafeArrayGetElemsize(array);
  out += type->prefix;
  out += ':';
  if (dimensions == 1) {
    out += '{';
    // Only the count comes from the bounds; writing always starts at the first stored element,
    // whatever the lower bound.
    appendElements(out, *type, data, size, extent(array, 1));
    out += '}';
  } else {
    // Row r starts r * columns * size bytes in; with 3 columns of 4-byte ints, row 1 starts at
    // byte 12. Zero rows give "[]".
    const std::size_t rows = extent(array, 1);
    const std::size_t columns = extent(array, 2);
    out += '[';
    for (std::size_t row = 0; row < rows; ++row) {
      out += row > 0 ? ", [" : "[";
      appendElements(out, *type, data + row * columns * size, size, columns);
      out += ']';
    }
    out += ']';
  }
  SafeArrayUnaccessData(array);
}

}  // namespace

void appendQuotedText(std::string& out, const OLECHAR* text, std::size_t length) {
  out += '"';
  for (std::size_t i = 0; i < length; ++i) {
    const OLECHAR unit = text[i];
    switch (unit) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (unit >= 0x20 && unit < 0x7F) {
          out += static_cast<char>(unit);
        } else {
          appendFormatted(out, "\\u%04x", static_cast<unsigned>(unit));
        }
    }
  }
  out += '"';
}

void appendValue(std::string& out, const VARIANT& value) {
  const VARTYPE type = V_VT(&value);
  // Only a reference to a VARIANT is followed; other by-reference scalar tags miss the table and
  // come out unsupported.
  if (type == (VT_BYREF | VT_VARIANT)) {
    // A null reference is written as empty.
    if (V_VARIANTREF(&value) != nullptr) return appendValue(out, *V_VARIANTREF(&value));
    out += "empty";
    return;
  }
  // VT_TYPEMASK strips the flag bits, leaving the element type the table is searched for.
  if (type & VT_ARRAY) return appendArray(out, type & VT_TYPEMASK, V_ARRAY(&value));
  if (type == VT_EMPTY) {
    out += "empty";
    return;
  }
  if (type == VT_NULL) {
    out += "null";
    return;
  }
  const WrittenType* written = findType(type);
  // VT_VARIANT is in the table only for array elements; a bare VT_VARIANT tag is written as
  // unsupported.
  if (written == nullptr || type == VT_VARIANT) return appendUnsupported(out, type);
  // Every scalar type sits at the start of the VARIANT's value union.
  if (type != VT_BSTR) {
    // Text carries no prefix, because its quotes already mark its type.
    out += written->prefix;
    out += ':';
  }
  written->append(out, &V_R8(&value));
}

}  // namespace vardelon::value_text
