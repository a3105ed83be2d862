/*
 * Loads a shared library with dlopen, finds symbols with dlsym and keeps JNI method names
 * unchanged, printing dlerror's text when loading fails.
 */
#include "library_loader.h"

#include <dlfcn.h>

#include <cstdio>

namespace vardelon::wine {

void* loadLibrary(const std::filesystem::path& path) {
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) std::printf("dlopen of %s failed: %s\n", path.c_str(), dlerror());
  return library;
}

void* findFunction(void* library, const char* name) {
  return dlsym(library, name);
}

std::string nativeMethodName(const char* jniName, int) {
  return jniName;
}

}  // namespace vardelon::wine
