// Reading the registry: RegGetValueW over the registrations that the .reg
// files listed in AUTOMATION_REGISTRY hold (registry.h), for the string
// values a server reads its settings from. The class keys are the only ones
// there; HKEY_CURRENT_USER\Software\Classes and
// HKEY_LOCAL_MACHINE\Software\Classes are the same as HKEY_CLASSES_ROOT.
#pragma once

#include <cstdint>

#include "types.h"

struct HKEY__;
using HKEY = HKEY__*;
using LSTATUS = LONG;
using WCHAR = OLECHAR;
using LPCWSTR = const WCHAR*;

// The predefined keys, with the handles Windows gives them; a handle is a
// number in a pointer's clothing there too.
inline HKEY predefinedKey(LONG handle) {
  const auto number = static_cast<std::intptr_t>(handle);
  return reinterpret_cast<HKEY>(number);  // NOLINT(performance-no-int-to-ptr)
}
inline const HKEY HKEY_CLASSES_ROOT = predefinedKey(static_cast<LONG>(0x80000000));
inline const HKEY HKEY_CURRENT_USER = predefinedKey(static_cast<LONG>(0x80000001));
inline const HKEY HKEY_LOCAL_MACHINE = predefinedKey(static_cast<LONG>(0x80000002));

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_UNSUPPORTED_TYPE = 1630;

constexpr DWORD REG_SZ = 1;
constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
constexpr DWORD RRF_RT_ANY = 0x0000FFFF;

// The value `valueName` (null or empty: the default value) of `key`\`subKey`
// as Windows gives it: with `data` null, its size in bytes with the
// terminating null in *dataBytes; ERROR_MORE_DATA and the size when the
// buffer is too small; ERROR_FILE_NOT_FOUND when key or value is missing,
// and ERROR_UNSUPPORTED_TYPE when `flags` do not allow RRF_RT_REG_SZ, the
// type of every value here.
extern "C" LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags,
                                LPDWORD type, PVOID data, LPDWORD dataBytes);
