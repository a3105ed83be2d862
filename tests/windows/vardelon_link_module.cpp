/*
 * Loads the VardelonLink library and fills each function pointer of a VardelonLinkModule with the
 * export found under the native method's name. For each method in VARDELON_LINK_METHODS, it passes
 * the Java prefix and the method's argument stack bytes to nativeMethodName, then looks that name
 * up.
 */
#include "vardelon_link_module.h"

#include <cstdio>
#include <string>

namespace vardelon::wine {

namespace {

// The bytes a __stdcall function's arguments take on the stack: each
// rounded up to 4, pointers (JNIEnv*, jobject) by their own size.
template <typename Result, typename... Arguments>
constexpr int argumentBytes(Result(JNICALL*)(Arguments...)) {
  // Only the pointer's type is used, so a still-null member works; with 32-bit pointers, (JNIEnv*,
  // jobject, jlong, jboolean) gives 4 + 4 + 8 + 4 = 20.
  return (0 + ... + ((sizeof(Arguments) + 3) / 4 * 4));  // NOLINT(bugprone-sizeof-expression)
}

}  // namespace

bool loadVardelonLink(const std::filesystem::path& path, VardelonLinkModule& module) {
  void* const library = loadLibrary(path);
  if (library == nullptr) return false;
  bool found = true;
// A failed lookup clears `found` but the loop goes on, so every missing export is printed, not
// just the first.
#define VARDELON_FIND_METHOD(method)                                                             \
  {                                                                                              \
    const std::string name = nativeMethodName("Java_com_mintova_vardelon_VardelonLink_" #method, \
                                              argumentBytes(module.method));                     \
    module.method = findExport<decltype(module.method)>(library, name.c_str());                  \
    if (module.method == nullptr) {                                                              \
      std::printf("not exported: %s\n", name.c_str());                                           \
      found = false;                                                                             \
    }                                                                                            \
  }
  VARDELON_LINK_METHODS(VARDELON_FIND_METHOD)
#undef VARDELON_FIND_METHOD
  return found;
}

}  // namespace vardelon::wine
