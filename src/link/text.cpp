/*
 * Converts between Java strings and BSTRs by copying UTF-16 code units unchanged. toBstr serves
 * both Java-to-BSTR entry points, which differ only in whether the text stops at its first U+0000.
 */
#include "link/text.h"

#include <algorithm>
#include <cstring>

#include "link/diagnostic.h"
#include "platform/holders.h"

namespace vardelon {

static_assert(sizeof(OLECHAR) == sizeof(jchar), "BSTR and Java strings share UTF-16 code units");

namespace {

enum class TextEnd { AtFirstZero, Whole };

BSTR toBstr(JNIEnv* env, jstring text, TextEnd end) {
  if (text == nullptr) {
    tellListener("Null Java string\n");
    return nullptr;
  }
  const jsize length = env->GetStringLength(text);
  // Made first, so that a text too long for a BSTR costs the JVM no copy.
  unique_bstr whole(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
  if (whole) {
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (chars == nullptr) return nullptr;  // the JVM's OutOfMemoryError stays pending
    std::memcpy(whole.get(), chars, length * sizeof(jchar));
    env->ReleaseStringChars(text, chars);
    OLECHAR* const stop = whole.get() + length;
    OLECHAR* const zero =
        end == TextEnd::AtFirstZero ? std::find(whole.get(), stop, OLECHAR{0}) : stop;
    if (zero != stop) {
      // The text ends before a U+0000, as SysAllocString ends there.
      tellListener("Text cut at U+0000 after %d of %d characters\n",
                   static_cast<int>(zero - whole.get()), static_cast<int>(length));
      // SysAllocString copies up to the first zero. For "ab\0c", 4 units, the line says 2 of 4 and
      // the new BSTR holds "ab"; if that allocation fails, whole becomes null and the report below
      // follows.
      whole.reset(SysAllocString(whole.get()));
    }
  }
  // Reached when the first allocation fails, before the JVM copies anything, and when the
  // shortened copy fails.
  if (!whole) {
    reportDiagnostic("Cannot create an OLE string of %d characters\n", static_cast<int>(length));
  }
  return whole.release();
}

}  // namespace

BSTR javaStringToBstr(JNIEnv* env, jstring text) {
  return toBstr(env, text, TextEnd::AtFirstZero);
}

BSTR javaStringToWholeBstr(JNIEnv* env, jstring text) {
  return toBstr(env, text, TextEnd::Whole);
}

jstring bstrToJavaString(JNIEnv* env, BSTR text) {
  // SysStringLen gives 0 for a null BSTR, and NewString still gets a non-null pointer.
  const OLECHAR* units = text != nullptr ? text : OLESTR("");
  return env->NewString(reinterpret_cast<const jchar*>(units),
                        static_cast<jsize>(SysStringLen(text)));
}

}  // namespace vardelon
