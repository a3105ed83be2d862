/*
 * Loads a DLL with LoadLibraryW, finds exports with GetProcAddress and builds a JNI method's
 * exported name, which depends on pointer width.
 */
#include "library_loader.h"

#include <windows.h>

#include <cstdio>

namespace vardelon::wine {

void* loadLibrary(const std::filesystem::path& path) {
  const HMODULE library = LoadLibraryW(path.c_str());
  if (library == nullptr) {
    std::printf("LoadLibrary of %ls failed: error %lu\n", path.c_str(), GetLastError());
  }
  return library;
}

void* findFunction(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string nativeMethodName(const char* jniName, int argumentBytes) {
  // 32-bit stdcall exports are decorated: name "f" with 8 argument bytes becomes "_f@8"; 64-bit
  // builds use the plain name.
  if constexpr (sizeof(void*) == 4) {
    return "_" + std::string(jniName) + "@" + std::to_string(argumentBytes);
  } else {
    return jniName;
  }
}

}  // namespace vardelon::wine
