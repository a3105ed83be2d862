/*
 * RegGetValueW names one of three predefined keys, appends the subkey, looks the value up among
 * the registrations and returns it as UTF-16 text with its terminating null, following Windows'
 * size-query protocol.
 */
#include "winreg.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "layer_internal.h"
#include "registry.h"

namespace {

// The path of a predefined key, or nothing for any other handle.
std::optional<std::string> predefinedKeyPath(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  return std::nullopt;
}

std::string utf8(LPCWSTR text) {
  return text != nullptr ? automation::utf16ToUtf8(text) : std::string();
}

}  // namespace

extern "C" LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags,
                                LPDWORD type, PVOID data, LPDWORD dataBytes) {
  // A buffer given without a size to check it against is refused.
  if (data != nullptr && dataBytes == nullptr) return ERROR_INVALID_PARAMETER;
  std::optional<std::string> path = predefinedKeyPath(key);
  if (!path) return ERROR_INVALID_HANDLE;
  try {
    // The subkey is joined with a backslash: HKEY_CLASSES_ROOT with "CLSID" becomes
    // "HKEY_CLASSES_ROOT\CLSID".
    if (subKey != nullptr && *subKey != 0) *path += "\\" + utf8(subKey);
    const auto value = automation::registry::registeredValue(*path, utf8(valueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    if ((flags & RRF_RT_REG_SZ) == 0) return ERROR_UNSUPPORTED_TYPE;
    if (type != nullptr) *type = REG_SZ;
    const std::u16string text = automation::utf8ToUtf16(value->text);
    // The byte count includes the null: five characters need 12 bytes.
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    if (dataBytes == nullptr) return ERROR_SUCCESS;
    const DWORD room = *dataBytes;
    *dataBytes = needed;
    if (data == nullptr) return ERROR_SUCCESS;
    if (room < needed) return ERROR_MORE_DATA;
    std::memcpy(data, text.c_str(), needed);
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}
