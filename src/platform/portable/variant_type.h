// The type tags a VARIANT may carry, checked alike by VariantClear,
// VariantCopy and VariantChangeType(Ex).
#pragma once

#include "variant.h"

namespace automation {

// The tags Windows accepts: base types below VT_VOID other than the
// unassigned 15, and VT_RECORD and VT_CLSID, optionally with VT_BYREF or
// VT_ARRAY; never VT_VECTOR or VT_RESERVED, and no array or reference of
// VT_EMPTY or VT_NULL.
inline HRESULT validateVariantType(VARTYPE type) {
  const VARTYPE modifiers = type & ~VT_TYPEMASK;
  const VARTYPE base = type & VT_TYPEMASK;
  if (modifiers & (VT_VECTOR | VT_RESERVED)) return DISP_E_BADVARTYPE;
  if (base >= VT_VOID && base != VT_RECORD && base != VT_CLSID) return DISP_E_BADVARTYPE;
  if (base == 15) return DISP_E_BADVARTYPE;
  if ((modifiers & (VT_BYREF | VT_ARRAY)) && base <= VT_NULL) return DISP_E_BADVARTYPE;
  return S_OK;
}

// VT_CLSID is a valid tag, yet no VARIANT holds a CLSID: Windows neither
// copies nor converts one, by value, by reference or as an array.
inline bool namesClsid(VARTYPE type) {
  return (type & VT_TYPEMASK) == VT_CLSID;
}

}  // namespace automation
