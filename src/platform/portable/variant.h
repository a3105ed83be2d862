// VARIANT: the tagged value of OLE Automation, with Windows' layout and
// member names, and the functions that initialise, clear, copy and coerce it.
#pragma once

#include "types.h"

// Only pointers to these types are stored in a VARIANT, so the layout needs no definitions of
// them.
struct IUnknown;
struct IDispatch;
struct IRecordInfo;
struct tagSAFEARRAY;
using SAFEARRAY = tagSAFEARRAY;

// Base types use the low twelve bits (VT_TYPEMASK); VT_VECTOR, VT_ARRAY, VT_BYREF and VT_RESERVED
// are flag bits above them, joined by OR, so VT_ARRAY | VT_UI1 is 0x2011, the byte array that
// VariantChangeType turns into text.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_SAFEARRAY = 27,
  VT_CARRAY = 28,
  VT_USERDEFINED = 29,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_RECORD = 36,
  VT_INT_PTR = 37,
  VT_UINT_PTR = 38,
  VT_CLSID = 72,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_RESERVED = 0x8000,
  VT_ILLEGAL = 0xffff,
  VT_ILLEGALMASKED = 0x0fff,
  VT_TYPEMASK = 0x0fff,
};

// The 64-bit int64 and the Lo/Hi pair share storage: Lo is the unsigned low word, Hi the signed
// high word.
union CY {
  struct {
    ULONG Lo;
    LONG Hi;
  };
  LONGLONG int64;
};

struct DECIMAL {
  USHORT wReserved;
  BYTE scale;
  BYTE sign;
  ULONG Hi32;
  ULONGLONG Lo64;
};

// The vt tag says which union member is live; the three reserved words place the value after eight
// bytes of header.
struct tagVARIANT {
  union {
    struct {
      VARTYPE vt;
      WORD wReserved1;
      WORD wReserved2;
      WORD wReserved3;
      union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        tagVARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        DECIMAL* pdecVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        // The record pair serves VT_RECORD, which VariantClear and VariantCopy refuse with
        // DISP_E_BADVARTYPE.
        struct {
          PVOID pvRecord;
          IRecordInfo* pRecInfo;
        };
      };
    };
    // decVal overlays the whole tag-and-value struct, so its wReserved occupies vt: writing a
    // DECIMAL overwrites the tag, and vt must be set to VT_DECIMAL afterwards.
    DECIMAL decVal;
  };
};
using VARIANT = tagVARIANT;
using VARIANTARG = tagVARIANT;

// V_ISBYREF and V_ISARRAY yield the flag bit itself (0x4000 or 0x2000), not a bool; V_UNION names
// a union member of the VARIANT pointed to.
#define V_VT(X) ((X)->vt)
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
#define V_UNION(X, Y) ((X)->Y)
#define V_I1(X) V_UNION(X, cVal)
#define V_I2(X) V_UNION(X, iVal)
#define V_I4(X) V_UNION(X, lVal)
#define V_I8(X) V_UNION(X, llVal)
#define V_UI1(X) V_UNION(X, bVal)
#define V_UI2(X) V_UNION(X, uiVal)
#define V_UI4(X) V_UNION(X, ulVal)
#define V_UI8(X) V_UNION(X, ullVal)
#define V_INT(X) V_UNION(X, intVal)
#define V_UINT(X) V_UNION(X, uintVal)
#define V_R4(X) V_UNION(X, fltVal)
#define V_R8(X) V_UNION(X, dblVal)
#define V_BOOL(X) V_UNION(X, boolVal)
#define V_ERROR(X) V_UNION(X, scode)
#define V_CY(X) V_UNION(X, cyVal)
#define V_DATE(X) V_UNION(X, date)
#define V_BSTR(X) V_UNION(X, bstrVal)
#define V_UNKNOWN(X) V_UNION(X, punkVal)
#define V_DISPATCH(X) V_UNION(X, pdispVal)
#define V_ARRAY(X) V_UNION(X, parray)
#define V_BYREF(X) V_UNION(X, byref)
#define V_VARIANTREF(X) V_UNION(X, pvarVal)
#define V_I4REF(X) V_UNION(X, plVal)
#define V_R8REF(X) V_UNION(X, pdblVal)
#define V_BSTRREF(X) V_UNION(X, pbstrVal)
#define V_ARRAYREF(X) V_UNION(X, pparray)

// Flags of VariantChangeType(Ex).
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
// Bits of the flags argument, combinable by OR, which VariantChangeTypeEx hands on to scalar
// coercion.
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

extern "C" {
// Zeroes every byte without releasing anything, so a VARIANT that owns a BSTR, array or interface
// should be cleared first.
void VariantInit(VARIANTARG* value);
// Releases what a by-value VARIANT owns, but not what a reference points to, then sets VT_EMPTY;
// it returns E_INVALIDARG on null and DISP_E_BADVARTYPE on a bad tag.
HRESULT VariantClear(VARIANTARG* value);
// The destination is cleared first, so it must already hold a valid VARIANT, if only one set by
// VariantInit.
HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source);
// The destination changes only on success, even when it is the source itself.
HRESULT VariantChangeType(VARIANTARG* destination, const VARIANTARG* source, USHORT flags,
                          VARTYPE type);
HRESULT VariantChangeTypeEx(VARIANTARG* destination, const VARIANTARG* source, LCID locale,
                            USHORT flags, VARTYPE type);
}
