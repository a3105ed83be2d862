#include "link/text.h"

#include <algorithm>
#include <cstring>

#include "link/diagnostic.h"
#include "link/holders.h"

namespace vardelon {

static_assert(sizeof(OLECHAR) == sizeof(jchar), "BSTR and Java strings share UTF-16 code units");

BSTR javaStringToBstr(JNIEnv* env, jstring text) {
  if (text == nullptr) return nullptr;
  const jsize length = env->GetStringLength(text);
  // Made first, so that a text too long for a BSTR costs the JVM no copy.
  unique_bstr whole(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
  if (whole) {
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (chars == nullptr) return nullptr;  // the JVM's OutOfMemoryError stays pending
    std::memcpy(whole.get(), chars, length * sizeof(jchar));
    env->ReleaseStringChars(text, chars);
    OLECHAR* const end = whole.get() + length;
    // The text ends before a U+0000, as SysAllocString ends there.
    if (std::find(whole.get(), end, OLECHAR{0}) != end) whole.reset(SysAllocString(whole.get()));
  }
  if (!whole) {
    reportDiagnostic("Cannot create an OLE string of %d characters\n", static_cast<int>(length));
  }
  return whole.release();
}

jstring bstrToJavaString(JNIEnv* env, BSTR text) {
  const OLECHAR* units = text != nullptr ? text : OLESTR("");
  return env->NewString(reinterpret_cast<const jchar*>(units),
                        static_cast<jsize>(SysStringLen(text)));
}

}  // namespace vardelon
