/*
 * Maps an automation type tag to its diagnostic name by an exact switch on the whole value, so a
 * tag carrying flag bits, or any unlisted type, falls to the null default.
 */
#include "value_text/type_name.h"

namespace vardelon::value_text {

const char* typeName(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
      return "EMPTY";
    case VT_NULL:
      return "NULL";
    case VT_I1:
      return "I1";
    case VT_I2:
      return "I2";
    case VT_I4:
      return "I4";
    case VT_R4:
      return "R4";
    case VT_R8:
      return "R8";
    case VT_BOOL:
      return "BOOL";
    case VT_BSTR:
      return "BSTR";
    case VT_VARIANT:
      return "VARIANT";
    default:
      return nullptr;
  }
}

}  // namespace vardelon::value_text
