// Text between Java strings and BSTRs.
#pragma once

#include <jni.h>

#include "platform/automation.h"

namespace vardelon {

// A new BSTR with the string's text up to its first U+0000, for names,
// commands and file names; the caller frees it. A text cut so is told to the
// listener. An empty string gives an empty, non-null BSTR. Null when `text`
// is null (told to the listener), when the JVM fails (its exception stays
// pending), or when no BSTR of that length can be had: then "Cannot create
// an OLE string of %d characters" is written.
BSTR javaStringToBstr(JNIEnv* env, jstring text);

// The same with every character, U+0000 included: a String value.
BSTR javaStringToWholeBstr(JNIEnv* env, jstring text);

// A new Java string over every code unit of `text` (SysStringLen of them);
// a null BSTR gives "". Null only when the JVM is out of memory.
jstring bstrToJavaString(JNIEnv* env, BSTR text);

}  // namespace vardelon
