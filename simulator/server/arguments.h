// The positional arguments of one Invoke call, addressed in the member's own
// order although the caller stores them last-first in rgvarg. Each reader
// accepts what OLE Automation would coerce to the wanted type, by value or by
// reference (VT_BYREF|VT_VARIANT, VT_BYREF|VT_BSTR, VT_BYREF|VT_I4 ...), as
// script engines and Visual Basic pass a variable: a reference is only read,
// never written through, and what is kept is a copy. On a mismatch, a
// reference to nothing included, a reader answers DISP_E_TYPEMISMATCH and
// sets the caller's argument-error index to the argument's place in rgvarg.
#pragma once

#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/holders.h"
#include "value/ole_text.h"
#include "value/value.h"

namespace vardelon::simulator {

class Arguments {
 public:
  Arguments(const DISPPARAMS& params, UINT* argumentError)
      : params_(params), argumentError_(argumentError) {}

  HRESULT integer(UINT position, LONG* value) const;
  HRESULT text(UINT position, OleString* value) const;
  // A copy of any value that can be stored: not an interface.
  HRESULT storable(UINT position, Value* value) const;
  // A one-dimensional array, of VT_I4 or of VARIANTs that each coerce to
  // VT_I4 for the numbers, of VARIANTs for the values; held by the argument
  // or by what it refers to (the library sends a VT_BYREF|VT_VARIANT that
  // points to the array's VARIANT). Elements come in index order, any lower
  // bound.
  HRESULT numbers(UINT position, std::vector<LONG>* values) const;
  HRESULT values(UINT position, std::vector<Value>* values) const;

 private:
  const VARIANT& at(UINT position) const { return params_.rgvarg[params_.cArgs - 1 - position]; }
  HRESULT mismatch(UINT position) const;
  // The argument's value read through any reference: the argument itself,
  // the VARIANT it refers to, or a copy, held by `copy`, of the value a
  // typed reference designates. Null for a reference to nothing.
  const VARIANT* byValue(UINT position, unique_variant& copy) const;
  HRESULT coerced(UINT position, VARTYPE type, VARIANT* value) const;
  // A one-dimensional array held by the argument or by what it refers to.
  HRESULT vector(UINT position, unique_variant& copy, SAFEARRAY** array,
                 VARTYPE* elementType) const;

  const DISPPARAMS& params_;
  UINT* argumentError_;
};

}  // namespace vardelon::simulator
