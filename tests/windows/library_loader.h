// Loading a shared library and finding its functions, the one thing a host
// does differently on Windows (LoadLibraryW) and elsewhere (dlopen): each
// build compiles one of library_loader_windows.cpp and
// library_loader_posix.cpp.
#pragma once

#include <filesystem>
#include <string>

namespace vardelon::wine {

// Loads the library at `path` and keeps it for the process; null after
// printing why it could not be loaded.
void* loadLibrary(const std::filesystem::path& path);

// The function `name` of `library`; null when it exports none.
void* findFunction(void* library, const char* name);

// The name under which a JVM looks up the native method `jniName`, whose
// arguments take `argumentBytes` on the stack: on 32-bit Windows the
// __stdcall decoration "_<name>@<bytes>", elsewhere the JNI name itself.
std::string nativeMethodName(const char* jniName, int argumentBytes);

// The function `name` of `library` as a `Function`; null when there is none.
template <typename Function>
Function findExport(void* library, const char* name) {
  return reinterpret_cast<Function>(findFunction(library, name));
}

}  // namespace vardelon::wine
