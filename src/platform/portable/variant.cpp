// VARIANT life cycle: initialise, clear (release what the value owns) and
// copy (duplicate what it owns), with Windows' checks of the type tag.
#include "variant.h"

#include <cstring>

#include "bstr.h"
#include "com.h"
#include "layer_internal.h"
#include "safearray.h"
#include "variant_type.h"

namespace {

using automation::namesClsid;
using automation::validateVariantType;

// Records need IRecordInfo, which this layer does not provide.
HRESULT validateHeldType(VARTYPE type) {
  const HRESULT result = validateVariantType(type);
  if (FAILED(result)) return result;
  return (type & VT_TYPEMASK) == VT_RECORD ? DISP_E_BADVARTYPE : S_OK;
}

bool holdsInterface(VARTYPE type) {
  return type == VT_UNKNOWN || type == VT_DISPATCH;
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG* value) {
  // As Windows (since 8) does: the whole VARIANT, whose old contents are not
  // interpreted, reads as zero bytes.
  std::memset(value, 0, sizeof *value);
}

HRESULT VariantClear(VARIANTARG* value) {
  if (value == nullptr) return E_INVALIDARG;
  HRESULT result = validateHeldType(V_VT(value));
  if (FAILED(result)) return result;
  // A reference designates a value owned elsewhere: nothing to release.
  if (!V_ISBYREF(value)) {
    if (V_ISARRAY(value)) {
      result = SafeArrayDestroy(V_ARRAY(value));
    } else if (V_VT(value) == VT_BSTR) {
      SysFreeString(V_BSTR(value));
    } else if (holdsInterface(V_VT(value)) && V_UNKNOWN(value) != nullptr) {
      V_UNKNOWN(value)->Release();
    }
  }
  V_VT(value) = VT_EMPTY;
  return result;
}

HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  HRESULT result = namesClsid(V_VT(source)) ? DISP_E_BADVARTYPE : validateHeldType(V_VT(source));
  if (FAILED(result) || destination == source) return result;
  result = VariantClear(destination);
  if (FAILED(result)) return result;
  *destination = *source;
  if (V_ISBYREF(source)) return S_OK;
  if (V_ISARRAY(source)) return SafeArrayCopy(V_ARRAY(source), &V_ARRAY(destination));
  if (V_VT(source) == VT_BSTR) {
    // A null BSTR copies as empty text, as Windows' own VariantCopy does.
    V_BSTR(destination) = automation::duplicateBstr(V_BSTR(source));
    if (V_BSTR(destination) == nullptr) return E_OUTOFMEMORY;
  } else if (holdsInterface(V_VT(source)) && V_UNKNOWN(source) != nullptr) {
    V_UNKNOWN(source)->AddRef();
  }
  return S_OK;
}

}  // extern "C"
