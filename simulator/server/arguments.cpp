/*
 * Each reader finds its argument through at(), which counts from the end of rgvarg, and reads it
 * through any reference with byValue. It then either coerces it with VariantChangeType or checks
 * that it is a one-dimensional array and walks it with forEachElement. Every failure goes through
 * mismatch, so the caller sees DISP_E_TYPEMISMATCH together with the argument's index in rgvarg. A
 * copy made while reading a reference lives in a unique_variant owned by the calling reader, so a
 * pointer into it is good only while that reader runs.
 */
#include "server/arguments.h"

namespace vardelon::simulator {

namespace {

// A stored value must own everything it holds: no pointer into the caller's
// memory, no object of the caller's.
bool isStorable(const VARIANT& value) {
  // VT_TYPEMASK drops the array and reference flags, so an array of interfaces is refused as well
  // as a single one; an array flag with no array behind it is refused too.
  const VARTYPE base = V_VT(&value) & VT_TYPEMASK;
  if (V_ISBYREF(&value) || base == VT_DISPATCH || base == VT_UNKNOWN) return false;
  return !V_ISARRAY(&value) || V_ARRAY(&value) != nullptr;
}

// Calls `take(element)` for every element of a one-dimensional array, in
// index order, each fetched as the copy SafeArrayGetElement hands out, until
// one answers a failure.
template <typename Element, typename Take>
HRESULT forEachElement(SAFEARRAY* array, Take take) {
  // If either bound cannot be read, these defaults leave the loop empty; bounds 1..3 visit 1, 2,
  // 3.
  LONG lower = 0;
  LONG upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  HRESULT hr = S_OK;
  for (LONG index = lower; SUCCEEDED(hr) && index <= upper; ++index) {
    // For VARIANT elements, SafeArrayGetElement fills `element` with a copy that the take callback
    // has to deal with.
    Element element{};
    hr = SafeArrayGetElement(array, &index, &element);
    if (SUCCEEDED(hr)) hr = take(element);
  }
  return hr;
}

}  // namespace

HRESULT Arguments::mismatch(UINT position) const {
  // rgvarg holds the arguments last-first, so with cArgs 3, position 0 is reported as 2 and
  // position 2 as 0.
  if (argumentError_ != nullptr) *argumentError_ = params_.cArgs - 1 - position;
  return DISP_E_TYPEMISMATCH;
}

const VARIANT* Arguments::byValue(UINT position, unique_variant& copy) const {
  const VARIANT* value = &at(position);
  // A VARIANT reference leads to a value or to a typed reference, never to
  // another VARIANT reference.
  if (V_VT(value) == (VT_BYREF | VT_VARIANT)) {
    // Only one level of VARIANT reference is followed; a second level, or a null target, counts as
    // a mismatch.
    value = V_VARIANTREF(value);
    if (value == nullptr || V_VT(value) == (VT_BYREF | VT_VARIANT)) return nullptr;
  }
  if (!V_ISBYREF(value)) return value;
  // A typed reference to nothing, such as a null VT_BYREF|VT_I4, is a mismatch.
  if (V_BYREF(value) == nullptr) return nullptr;
  // Coercion to its own type reads through the reference into a deep copy.
  const VARTYPE type = V_VT(value) & ~VT_BYREF;
  return SUCCEEDED(VariantChangeType(copy.get(), copySource(*value), 0, type)) ? copy.get()
                                                                               : nullptr;
}

HRESULT Arguments::coerced(UINT position, VARTYPE type, VARIANT* value) const {
  unique_variant copy;
  const VARIANT* source = byValue(position, copy);
  // The scalar readers refuse arrays even where a coercion could succeed.
  if (source == nullptr || V_ISARRAY(source)) return mismatch(position);
  if (FAILED(VariantChangeType(value, copySource(*source), 0, type))) return mismatch(position);
  return S_OK;
}

HRESULT Arguments::integer(UINT position, LONG* value) const {
  unique_variant number;
  const HRESULT hr = coerced(position, VT_I4, number.get());
  if (SUCCEEDED(hr)) *value = V_I4(number.get());
  return hr;
}

HRESULT Arguments::text(UINT position, OleString* value) const {
  unique_variant text;
  const HRESULT hr = coerced(position, VT_BSTR, text.get());
  // The length comes from SysStringLen, so nulls inside the BSTR are kept.
  if (SUCCEEDED(hr)) value->assign(V_BSTR(text.get()), SysStringLen(V_BSTR(text.get())));
  return hr;
}

HRESULT Arguments::storable(UINT position, Value* value) const {
  unique_variant copy;
  const VARIANT* source = byValue(position, copy);
  if (source == nullptr || !isStorable(*source)) return mismatch(position);
  // When the source is the argument or the VARIANT it refers to, it is copied; when it is the deep
  // copy already made, that copy is handed over without a second one.
  if (source != copy.get()) return value->assign(*source);
  *value = Value::adopt(copy.release());
  return S_OK;
}

HRESULT Arguments::vector(UINT position, unique_variant& copy, SAFEARRAY** array,
                          VARTYPE* elementType) const {
  // `copy` belongs to the caller because the returned array can live inside it; it must outlive
  // every use of `*array`.
  const VARIANT* holder = byValue(position, copy);
  if (holder == nullptr || !V_ISARRAY(holder)) return mismatch(position);
  *array = V_ARRAY(holder);
  *elementType = V_VT(holder) & VT_TYPEMASK;
  if (*array == nullptr || SafeArrayGetDim(*array) != 1) return mismatch(position);
  return S_OK;
}

HRESULT Arguments::numbers(UINT position, std::vector<LONG>* values) const {
  unique_variant copy;
  SAFEARRAY* array = nullptr;
  VARTYPE type = VT_EMPTY;
  HRESULT hr = vector(position, copy, &array, &type);
  if (FAILED(hr)) return hr;
  // VT_I4 elements are taken as they are; each VARIANT element must coerce, so "7" gives 7 and "x"
  // fails; any other element type, such as VT_I2, is refused.
  if (type == VT_I4) {
    hr = forEachElement<LONG>(array, [values](LONG number) {
      values->push_back(number);
      return S_OK;
    });
  } else if (type == VT_VARIANT) {
    hr = forEachElement<VARIANT>(array, [values](const VARIANT& element) {
      unique_variant held(element);
      unique_variant number;
      const HRESULT coercion = VariantChangeType(number.get(), held.get(), 0, VT_I4);
      if (SUCCEEDED(coercion)) values->push_back(V_I4(number.get()));
      return coercion;
    });
  } else {
    hr = E_INVALIDARG;
  }
  // Numbers pushed before a failing element remain in `values`; every failure becomes a mismatch
  // of this argument.
  return FAILED(hr) ? mismatch(position) : S_OK;
}

HRESULT Arguments::values(UINT position, std::vector<Value>* values) const {
  unique_variant copy;
  SAFEARRAY* array = nullptr;
  VARTYPE type = VT_EMPTY;
  HRESULT hr = vector(position, copy, &array, &type);
  if (FAILED(hr)) return hr;
  if (type != VT_VARIANT) return mismatch(position);
  hr = forEachElement<VARIANT>(array, [values](const VARIANT& element) {
    // The element is pushed before its check, so a refused element and those before it are already
    // in `values` when the mismatch is answered.
    values->push_back(Value::adopt(element));
    return isStorable(element) ? S_OK : DISP_E_TYPEMISMATCH;
  });
  return FAILED(hr) ? mismatch(position) : S_OK;
}

}  // namespace vardelon::simulator
