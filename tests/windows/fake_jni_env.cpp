/*
 * Builds a JNIEnv whose table starts with one aborting stub per slot; the constructor then
 * overwrites the slots the fake serves with FakeJniFunctions entries. Each served entry first goes
 * through FakeJniFunctions::of, which counts the call and recovers the FakeJniEnv from the JNIEnv
 * pointer. It then checks its arguments against the fake heap and stops the program on anything a
 * JVM would reject. A jobject is the address of a FakeObject adopted into the environment's deque,
 * so objectOf is the one liveness check. A jclass or jmethodID is the address of an entry in a
 * constant process-wide table, shared by every environment without a lock.
 */
#include "fake_jni_env.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace vardelon::wine {
namespace {

using namespace std::string_view_literals;

// The function slots of JNINativeInterface_ after its reserved words, in
// table order, as the build read them from jni.h.
constexpr const char* kSlotNames[] = {
#include "jni_slot_names.inc"
};
// JNINativeInterface_ begins with four reserved pointer words before its first function. table_{}
// leaves them null, and the constructor writes stubs only from this offset on.
constexpr std::size_t kReservedSlots = 4;
constexpr std::size_t kSlotCount = std::size(kSlotNames);
// If jni.h gains or loses a function, the generated name list no longer matches the table's size,
// and the build fails here rather than leaving a slot with no stub.
static_assert(sizeof(JNINativeInterface_) == (kReservedSlots + kSlotCount) * sizeof(void*),
              "every slot of the JNI function table has a name");

// Flushes before abort, because abort does not empty stdio's buffers. The detail is printed with
// an explicit length because a string_view need not end in a zero.
[[noreturn]] void stop(const char* what, std::string_view detail = "") {
  std::printf("fake JNI environment: %s%.*s\n", what, static_cast<int>(detail.size()),
              detail.data());
  std::fflush(stdout);
  std::abort();
}

// The arguments a caller passes are never read: the stub only names its slot.
template <std::size_t Slot>
void JNICALL unserved() {
  // The template parameter alone identifies the slot. The constructor copies each stub's bits into
  // slots of every signature, so the stub is reached through a pointer of another type.
  stop("the library called a function it does not serve: ", kSlotNames[Slot]);
}

using Stub = void(JNICALL*)();

// Expands to one instantiation per index, so the array holds kSlotCount distinct functions, each
// compiled with the slot number it reports.
template <std::size_t... Slot>
constexpr std::array<Stub, sizeof...(Slot)> stubsFor(std::index_sequence<Slot...>) {
  return {&unserved<Slot>...};
}

constexpr auto kUnservedStubs = stubsFor(std::make_index_sequence<kSlotCount>());

// Java's modified UTF-8: one to three bytes a UTF-16 code unit.
std::u16string fromModifiedUtf8(const char* bytes) {
  std::u16string units;
  for (const auto* byte = reinterpret_cast<const unsigned char*>(bytes); *byte != 0;) {
    // The lead byte sets the form: below 0x80 it stands alone, 110xxxxx opens two bytes and
    // 1110xxxx three. Any other lead, such as a stray continuation byte or a four-byte form, stops
    // the program.
    const int trailing = *byte < 0x80 ? 0 : (*byte >> 5) == 0x6 ? 1 : (*byte >> 4) == 0xE ? 2 : -1;
    if (trailing < 0) stop("not modified UTF-8: ", bytes);
    // Keeps only the lead byte's payload bits: five for a two-byte form, four for a three-byte
    // one. Example: 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char16_t unit = trailing == 0 ? *byte : *byte & (trailing == 1 ? 0x1F : 0x0F);
    ++byte;
    for (int i = 0; i < trailing; ++i, ++byte) {
      // A truncated sequence meets the terminating zero here, which is not a continuation byte, so
      // the loop never reads past the string. The two-byte form 0xC0 0x80 decodes to a zero unit
      // inside the text.
      if ((*byte & 0xC0) != 0x80) stop("not modified UTF-8: ", bytes);
      unit = static_cast<char16_t>(unit << 6 | (*byte & 0x3F));
    }
    units.push_back(unit);
  }
  return units;
}

// A wrapper class with its primitive type, its accessor and the signatures
// of its constructor and accessor.
struct Wrapper {
  char type;
  const char* className;
  const char* accessor;
  const char* constructorSignature;
  const char* accessorSignature;
};

// Feeds both kMethods and newWrapper. A wrapper added here gets its constructor and accessor
// served only if its class is also in kClasses, since GetMethodID first resolves the jclass
// through classOf.
constexpr Wrapper kWrappers[] = {
    {'B', "java/lang/Byte", "byteValue", "(B)V", "()B"},
    {'S', "java/lang/Short", "shortValue", "(S)V", "()S"},
    {'I', "java/lang/Integer", "intValue", "(I)V", "()I"},
    {'F', "java/lang/Float", "floatValue", "(F)V", "()F"},
    {'D', "java/lang/Double", "doubleValue", "(D)V", "()D"},
    {'Z', "java/lang/Boolean", "booleanValue", "(Z)V", "()Z"},
};

// The classes the library may look up. As in a JVM, a class and its methods
// belong to the process, not to one environment: what the library found
// through one environment serves it through every later one. Fixed, so that
// environments on several threads share them without a lock.
struct FakeClass {
  const char* name;
};

// clang-format off
constexpr FakeClass kClasses[] = {
    {"java/lang/Double"},  {"[D"}, {"[[D"},
    {"java/lang/Float"},   {"[F"}, {"[[F"},
    {"java/lang/Byte"},    {"[B"}, {"[[B"},
    {"java/lang/Short"},   {"[S"}, {"[[S"},
    {"java/lang/Integer"}, {"[I"}, {"[[I"},
    {"java/lang/Boolean"}, {"[Z"}, {"[[Z"},
    {"java/lang/String"},  {"java/lang/Object"},
    {"java/lang/Thread"},  {"java/lang/System"},
    {"com/mintova/vardelon/VardelonLink"},
};
// clang-format on

const FakeClass* classNamed(std::string_view name) {
  // Linear search by exact name; an unknown name gives null, which FindClass turns into a stop.
  for (const FakeClass& known : kClasses) {
    if (name == known.name) return &known;
  }
  return nullptr;
}

// A jclass is told from an object reference by where it points: classes are kClasses entries,
// objects live in an environment's deque.
bool isClass(const void* reference) {
  return reference >= std::begin(kClasses) && reference < std::end(kClasses);
}

// A wrapper's constructor and accessor: the only methods the fake serves.
struct FakeMethod {
  const char* className;
  const char* name;
  const char* signature;
};

// Built at compile time in pairs: entry 2i is wrapper i's constructor and 2i+1 its accessor.
// Integer, the third wrapper, sits at 4 ("<init>", "(I)V") and 5 ("intValue", "()I").
constexpr auto kMethods = [] {
  std::array<FakeMethod, 2 * std::size(kWrappers)> methods{};
  for (std::size_t i = 0; i < std::size(kWrappers); ++i) {
    const Wrapper& wrapper = kWrappers[i];
    methods[2 * i] = {wrapper.className, "<init>", wrapper.constructorSignature};
    methods[2 * i + 1] = {wrapper.className, wrapper.accessor, wrapper.accessorSignature};
  }
  return methods;
}();

// Java's widths per primitive letter. An unknown letter stops the program, so length() and
// newPrimitiveArray never divide or multiply by zero.
std::size_t widthOf(char type) {
  switch (type) {
    case 'B':
    case 'Z':
      return 1;
    case 'S':
      return 2;
    case 'I':
    case 'F':
      return 4;
    case 'D':
      return 8;
  }
  stop("no primitive type ", std::string_view(&type, 1));
}

}  // namespace

// The function table's entries. Each counts the call and stops the program
// on an argument for which a JVM would throw or fail.
struct FakeJniFunctions {
  // The cast holds because every served table belongs to a FakeJniEnv, which derives from JNIEnv_.
  // The call is counted before any check, so a call that then stops is counted too.
  static FakeJniEnv& of(JNIEnv* env) {
    FakeJniEnv& self = *static_cast<FakeJniEnv*>(env);
    ++self.calls_;
    return self;
  }

  // Looking the reference up in this environment's index refuses classes and any address this
  // environment did not adopt. The const_cast only undoes objectOf's const view; the object itself
  // sits non-const in objects_.
  static FakeObject& objectOf(FakeJniEnv& self, jobject reference, const char* function) {
    const FakeObject* object = self.objectOf(reference);
    if (object == nullptr) stop("a reference that is not a live object, passed to ", function);
    return *const_cast<FakeObject*>(object);
  }

  static FakeObject& stringOf(FakeJniEnv& self, jstring text, const char* function) {
    FakeObject& object = objectOf(self, text, function);
    if (object.className != "java/lang/String") stop("not a string, passed to ", function);
    return object;
  }

  // Null and non-class references stop here, so every caller can read the name without further
  // checks.
  static std::string_view classOf(jclass type) {
    if (type == nullptr) stop("a null class");
    if (!isClass(type)) stop("a reference that is not a class, passed as one");
    return reinterpret_cast<const FakeClass*>(type)->name;
  }

  static jobject referenceTo(FakeObject& object) { return reinterpret_cast<jobject>(&object); }

  // Strings

  static jstring JNICALL newString(JNIEnv* env, const jchar* units, jsize length) {
    FakeJniEnv& self = of(env);
    // A zero length with null units is accepted and makes an empty string. A negative length, or
    // units promised without a pointer, stops.
    if (length < 0 || (units == nullptr && length > 0)) stop("NewString with no characters");
    // jchar and char16_t are both 16-bit code units, so the units are taken over as they are.
    const auto* first = reinterpret_cast<const char16_t*>(units);
    return static_cast<jstring>(referenceTo(
        self.adopt(FakeObject("java/lang/String", std::u16string(first, first + length)))));
  }

  static jstring JNICALL newStringUtf(JNIEnv* env, const char* bytes) {
    FakeJniEnv& self = of(env);
    if (bytes == nullptr) stop("NewStringUTF with no bytes");
    return static_cast<jstring>(
        referenceTo(self.adopt(FakeObject("java/lang/String", fromModifiedUtf8(bytes)))));
  }

  static jsize JNICALL getStringLength(JNIEnv* env, jstring text) {
    FakeJniEnv& self = of(env);
    return static_cast<jsize>(stringOf(self, text, "GetStringLength").text.size());
  }

  // Hands out the string's own storage rather than a copy, so isCopy is false and the pin count
  // rises. c_str supplies a zero after the units.
  static const jchar* JNICALL getStringChars(JNIEnv* env, jstring text, jboolean* isCopy) {
    FakeJniEnv& self = of(env);
    const std::u16string& units = stringOf(self, text, "GetStringChars").text;
    ++self.pinnedStrings_;
    if (isCopy != nullptr) *isCopy = JNI_FALSE;
    return reinterpret_cast<const jchar*>(units.c_str());
  }

  static void JNICALL releaseStringChars(JNIEnv* env, jstring text, const jchar* chars) {
    FakeJniEnv& self = of(env);
    // The release must name the same string: the pointer is compared with that string's storage
    // before the pin count drops back.
    if (reinterpret_cast<const jchar*>(stringOf(self, text, "ReleaseStringChars").text.c_str()) !=
        chars) {
      stop("ReleaseStringChars with characters of another string");
    }
    --self.pinnedStrings_;
  }

  // Classes, wrappers and their methods

  static jclass JNICALL findClass(JNIEnv* env, const char* name) {
    of(env);
    // Dotted names are refused, as FindClass takes names with slashes ("java/lang/String"). The
    // result is the class entry's address, the same in every environment.
    if (name == nullptr || *name == 0 || std::strchr(name, '.') != nullptr) {
      stop("FindClass of a malformed name: ", name != nullptr ? name : "(null)");
    }
    const FakeClass* known = classNamed(name);
    if (known == nullptr) stop("FindClass of a class the fake does not know: ", name);
    return reinterpret_cast<jclass>(const_cast<FakeClass*>(known));
  }

  // Classes are the process's already, so a global reference to one is the
  // class itself; the library keeps no other object.
  static jobject JNICALL newGlobalRef(JNIEnv* env, jobject reference) {
    of(env);
    if (!isClass(reference)) stop("NewGlobalRef of a reference that is not a class");
    return reference;
  }

  // Nothing to free, since a class's global reference is the class itself; only the check remains.
  static void JNICALL deleteGlobalRef(JNIEnv* env, jobject reference) {
    of(env);
    if (!isClass(reference)) stop("DeleteGlobalRef of a reference that is not a class");
  }

  static jboolean JNICALL isInstanceOf(JNIEnv* env, jobject object, jclass type) {
    FakeJniEnv& self = of(env);
    const std::string_view className = classOf(type);
    if (object == nullptr) return JNI_TRUE;  // as JNI defines it for null
    const FakeObject& instance = objectOf(self, object, "IsInstanceOf");
    // Only an exact class match or Object counts: the fake models no superclass other than Object.
    return instance.className == className || className == "java/lang/Object";
  }

  // A wrapper's constructor "(X)V" or its accessor "()X", and nothing else.
  static jmethodID JNICALL getMethodId(JNIEnv* env, jclass type, const char* name,
                                       const char* signature) {
    // Class, name and signature must all match. The entry's address becomes the jmethodID that
    // newObjectV and the accessors read back through methodOf.
    of(env);
    const std::string_view className = classOf(type);
    for (const FakeMethod& method : kMethods) {
      if (className == method.className && std::string_view(name) == method.name &&
          std::string_view(signature) == method.signature) {
        return reinterpret_cast<jmethodID>(const_cast<FakeMethod*>(&method));
      }
    }
    // The message joins class, name and signature, as in "java/lang/Integer.intValue()J".
    stop("GetMethodID of an unknown method: ", std::string(className) + "." + name + signature);
  }

  static const FakeMethod& methodOf(jmethodID method) {
    if (method == nullptr) stop("a null method");
    return *reinterpret_cast<const FakeMethod*>(method);
  }

  static jobject JNICALL newObjectV(JNIEnv* env, jclass type, jmethodID method, va_list arguments) {
    FakeJniEnv& self = of(env);
    const FakeMethod& constructor = methodOf(method);
    // The method must be "<init>" of the very class passed, so a Double constructor cannot build
    // an Integer.
    if (constructor.name != "<init>"sv || constructor.className != classOf(type)) {
      stop("NewObject with a method that is not the class's constructor");
    }
    FakeObject object(constructor.className);
    // Variadic arguments arrive promoted: int for the narrow types, double for float.
    switch (constructor.signature[1]) {
      case 'B':
        object.boxed.b = static_cast<jbyte>(va_arg(arguments, int));
        break;
      case 'S':
        object.boxed.s = static_cast<jshort>(va_arg(arguments, int));
        break;
      case 'Z':
        object.boxed.z = static_cast<jboolean>(va_arg(arguments, int));
        break;
      case 'I':
        object.boxed.i = va_arg(arguments, jint);
        break;
      case 'F':
        object.boxed.f = static_cast<jfloat>(va_arg(arguments, double));
        break;
      case 'D':
        object.boxed.d = va_arg(arguments, double);
        break;
    }
    return referenceTo(self.adopt(std::move(object)));
  }

  template <typename Element, Element jvalue::*Field>
  static Element JNICALL callAccessorV(JNIEnv* env, jobject object, jmethodID method, va_list) {
    FakeJniEnv& self = of(env);
    const FakeMethod& accessor = methodOf(method);
    const FakeObject& wrapper = objectOf(self, object, "an accessor call");
    // The accessor must belong to the object's own class and return this slot's letter. intValue
    // through CallIntMethodV passes; doubleValue through it stops. The va_list goes unread, as
    // accessors take no arguments.
    if (accessor.name == "<init>"sv || accessor.className != wrapper.className ||
        std::string_view(accessor.signature).back() != jniTypeOf<Element>()) {
      stop("an accessor called on an object of another class: ", wrapper.className);
    }
    return wrapper.boxed.*Field;
  }

  static jboolean JNICALL exceptionCheck(JNIEnv* env) {
    of(env);
    return JNI_FALSE;  // nothing here ever throws
  }

  // The environment keeps every object it made for its whole life, so a
  // local reference given back frees nothing.
  static void JNICALL deleteLocalRef(JNIEnv* env, jobject) { of(env); }

  // The peer class here is one that has no listener of diagnostics.
  static jmethodID JNICALL getStaticMethodId(JNIEnv* env, jclass, const char*, const char*) {
    // Returns null for every name and signature without looking at them.
    of(env);
    return nullptr;
  }

  // Arrays

  static jsize JNICALL getArrayLength(JNIEnv* env, jarray array) {
    FakeJniEnv& self = of(env);
    const FakeObject& object = objectOf(self, array, "GetArrayLength");
    // Arrays are known by a class name starting with '['. length() divides a primitive array's
    // bytes by its width, or counts the references.
    if (!object.className.starts_with("[")) stop("GetArrayLength of a ", object.className);
    return static_cast<jsize>(object.length());
  }

  static FakeObject& referenceArrayOf(FakeJniEnv& self, jobjectArray array, jsize index,
                                      const char* function) {
    FakeObject& object = objectOf(self, array, function);
    // elementType() is non-zero only for one-level primitive arrays such as "[I". "[[I" and
    // "[Ljava/lang/Object;" give 0 and pass as arrays of references.
    if (!object.className.starts_with("[") || object.elementType() != 0) {
      stop("not an array of references, passed to ", function);
    }
    // The index is checked as negative before the unsigned comparison, so -1 cannot wrap into a
    // large valid-looking index.
    if (index < 0 || static_cast<std::size_t>(index) >= object.references.size()) {
      stop("an index out of bounds, passed to ", function);
    }
    return object;
  }

  static jobjectArray JNICALL newObjectArray(JNIEnv* env, jsize length, jclass type,
                                             jobject initial) {
    FakeJniEnv& self = of(env);
    const std::string element(classOf(type));
    if (length < 0) stop("NewObjectArray of a negative length");
    // The array's class name comes from its element's: "[I" gives "[[I", and "java/lang/String"
    // gives "[Ljava/lang/String;". Every slot starts as initial, stored as given.
    FakeObject array(element.starts_with("[") ? "[" + element : "[L" + element + ";");
    array.references.assign(static_cast<std::size_t>(length), initial);
    return static_cast<jobjectArray>(referenceTo(self.adopt(std::move(array))));
  }

  static jobject JNICALL getObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index) {
    FakeJniEnv& self = of(env);
    return referenceArrayOf(self, array, index, "GetObjectArrayElement").references[index];
  }

  static void JNICALL setObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index,
                                            jobject value) {
    FakeJniEnv& self = of(env);
    FakeObject& object = referenceArrayOf(self, array, index, "SetObjectArrayElement");
    // A non-null element must be a live object of this environment; null is stored as it is.
    if (value != nullptr) objectOf(self, value, "SetObjectArrayElement");
    object.references[index] = value;
  }

  template <typename Element>
  static FakeObject& primitiveArrayOf(FakeJniEnv& self, jarray array, jsize start, jsize length,
                                      const char* function) {
    FakeObject& object = objectOf(self, array, function);
    // Checks the type, then the region in elements. A jint array of 12 bytes has count 3, so start
    // 2 with length 2 stops, as 4 > 3. Both values are known non-negative before the sum, so it
    // cannot wrap.
    if (object.elementType() != jniTypeOf<Element>()) {
      stop("an array of another type, passed to ", function);
    }
    const std::size_t count = object.elements.size() / sizeof(Element);
    if (start < 0 || length < 0 || static_cast<std::size_t>(start) + length > count) {
      stop("a region out of bounds, passed to ", function);
    }
    return object;
  }

  template <typename Array, typename Element>
  static Array JNICALL newArray(JNIEnv* env, jsize length) {
    FakeJniEnv& self = of(env);
    if (length < 0) stop("a new array of a negative length");
    // A vector of value-initialised elements gives the zeros Java puts in a new array;
    // newPrimitiveArray copies them.
    const std::vector<Element> zeros(static_cast<std::size_t>(length));
    return static_cast<Array>(
        self.newPrimitiveArray(jniTypeOf<Element>(), zeros.data(), zeros.size()));
  }

  template <typename Array, typename Element>
  static void JNICALL getRegion(JNIEnv* env, Array array, jsize start, jsize length,
                                Element* buffer) {
    FakeJniEnv& self = of(env);
    const FakeObject& object = primitiveArrayOf<Element>(self, array, start, length, "Get*Region");
    // An empty region is skipped, as memcpy needs valid pointers even for zero bytes, and the
    // caller's buffer may then be null.
    if (length > 0) {
      std::memcpy(buffer, object.elements.data() + start * sizeof(Element),
                  length * sizeof(Element));
    }
  }

  template <typename Array, typename Element>
  static void JNICALL setRegion(JNIEnv* env, Array array, jsize start, jsize length,
                                const Element* buffer) {
    FakeJniEnv& self = of(env);
    FakeObject& object = primitiveArrayOf<Element>(self, array, start, length, "Set*Region");
    if (length > 0) {
      std::memcpy(object.elements.data() + start * sizeof(Element), buffer,
                  length * sizeof(Element));
    }
  }

  // The elements are handed out as a copy, as a JVM may do, so that a
  // caller that wrote to them without committing would change nothing.
  static jint* JNICALL getIntArrayElements(JNIEnv* env, jintArray array, jboolean* isCopy) {
    FakeJniEnv& self = of(env);
    const FakeObject& object = objectOf(self, array, "GetIntArrayElements");
    if (object.className != "[I") stop("GetIntArrayElements of a ", object.className);
    // The extra element makes data() a non-null address of its own even for an empty array, which
    // the map needs as a key.
    std::vector<jint> copy(object.elements.size() / sizeof(jint) + 1);  // never empty
    std::memcpy(copy.data(), object.elements.data(), object.elements.size());
    jint* elements = copy.data();
    // Moving the vector keeps its buffer, so elements stays valid for as long as the map entry
    // lives.
    self.pinnedArrays_.emplace(elements, std::move(copy));
    if (isCopy != nullptr) *isCopy = JNI_TRUE;
    return elements;
  }

  static void JNICALL releaseIntArrayElements(JNIEnv* env, jintArray array, jint* elements,
                                              jint mode) {
    FakeJniEnv& self = of(env);
    FakeObject& object = objectOf(self, array, "ReleaseIntArrayElements");
    const auto pinned = self.pinnedArrays_.find(elements);
    if (pinned == self.pinnedArrays_.end()) stop("ReleaseIntArrayElements of elements not held");
    // Mode 0 copies back and frees the copy, JNI_COMMIT copies back and keeps it, and JNI_ABORT
    // frees it without copying.
    if (mode != JNI_ABORT) {
      std::memcpy(object.elements.data(), elements, object.elements.size());
    }
    if (mode != JNI_COMMIT) self.pinnedArrays_.erase(pinned);
  }
};

// table_{} zeroes the reserved words. The stubs go in through memcpy at byte offsets because the
// members have many distinct function types, and a Stub cannot be assigned to them. The named
// assignments below then replace the slots the fake serves.
FakeJniEnv::FakeJniEnv() : table_{} {
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    std::memcpy(reinterpret_cast<char*>(&table_) + (kReservedSlots + slot) * sizeof(Stub),
                &kUnservedStubs[slot], sizeof(Stub));
  }
  using F = FakeJniFunctions;
  table_.NewString = &F::newString;
  table_.NewStringUTF = &F::newStringUtf;
  table_.GetStringLength = &F::getStringLength;
  table_.GetStringChars = &F::getStringChars;
  table_.ReleaseStringChars = &F::releaseStringChars;
  table_.FindClass = &F::findClass;
  table_.NewGlobalRef = &F::newGlobalRef;
  table_.DeleteGlobalRef = &F::deleteGlobalRef;
  table_.IsInstanceOf = &F::isInstanceOf;
  table_.GetMethodID = &F::getMethodId;
  table_.NewObjectV = &F::newObjectV;
  table_.CallByteMethodV = &F::callAccessorV<jbyte, &jvalue::b>;
  table_.CallShortMethodV = &F::callAccessorV<jshort, &jvalue::s>;
  table_.CallIntMethodV = &F::callAccessorV<jint, &jvalue::i>;
  table_.CallFloatMethodV = &F::callAccessorV<jfloat, &jvalue::f>;
  table_.CallDoubleMethodV = &F::callAccessorV<jdouble, &jvalue::d>;
  table_.CallBooleanMethodV = &F::callAccessorV<jboolean, &jvalue::z>;
  table_.ExceptionCheck = &F::exceptionCheck;
  table_.DeleteLocalRef = &F::deleteLocalRef;
  table_.GetStaticMethodID = &F::getStaticMethodId;
  table_.GetArrayLength = &F::getArrayLength;
  table_.NewObjectArray = &F::newObjectArray;
  table_.GetObjectArrayElement = &F::getObjectArrayElement;
  table_.SetObjectArrayElement = &F::setObjectArrayElement;
  table_.GetIntArrayElements = &F::getIntArrayElements;
  table_.ReleaseIntArrayElements = &F::releaseIntArrayElements;
  // The typed array functions differ only in their element type.
#define VARDELON_FAKE_ARRAY_FUNCTIONS(Name, Element)                      \
  table_.New##Name##Array = &F::newArray<Element##Array, Element>;        \
  table_.Get##Name##ArrayRegion = &F::getRegion<Element##Array, Element>; \
  table_.Set##Name##ArrayRegion = &F::setRegion<Element##Array, Element>;
  VARDELON_FAKE_ARRAY_FUNCTIONS(Byte, jbyte)
  VARDELON_FAKE_ARRAY_FUNCTIONS(Short, jshort)
  VARDELON_FAKE_ARRAY_FUNCTIONS(Int, jint)
  VARDELON_FAKE_ARRAY_FUNCTIONS(Float, jfloat)
  VARDELON_FAKE_ARRAY_FUNCTIONS(Double, jdouble)
  VARDELON_FAKE_ARRAY_FUNCTIONS(Boolean, jboolean)
#undef VARDELON_FAKE_ARRAY_FUNCTIONS
  functions = &table_;
}

jstring FakeJniEnv::newJavaString(std::u16string_view text) {
  return reinterpret_cast<jstring>(&adopt(FakeObject("java/lang/String", std::u16string(text))));
}

// The class name is chosen by type letter. The whole jvalue is stored, but an accessor reads back
// only the member for that letter.
jobject FakeJniEnv::newWrapper(char type, jvalue value) {
  FakeObject object("");
  for (const Wrapper& wrapper : kWrappers) {
    if (wrapper.type == type) object.className = wrapper.className;
  }
  object.boxed = value;
  return reinterpret_cast<jobject>(&adopt(std::move(object)));
}

jobjectArray FakeJniEnv::newObjectArray(std::initializer_list<jobject> elements) {
  FakeObject& array = adopt(FakeObject("[Ljava/lang/Object;"));
  array.references.assign(elements);
  return reinterpret_cast<jobjectArray>(&array);
}

// The byte length is count times the Java width: three jint make 12 bytes. An empty array skips
// the copy, so elements may be null.
jarray FakeJniEnv::newPrimitiveArray(char type, const void* elements, std::size_t count) {
  FakeObject array(std::string("[") + type);
  array.elements.resize(count * widthOf(type));
  if (count > 0) std::memcpy(array.elements.data(), elements, array.elements.size());
  return reinterpret_cast<jarray>(&adopt(std::move(array)));
}

// Only a two-character name "[X" is a primitive array: "[[I" has three characters and
// "[Ljava/lang/Object;" more, so both give 0.
char FakeObject::elementType() const {
  return className.size() == 2 && className[0] == '[' ? className[1] : 0;
}

std::size_t FakeObject::length() const {
  const char type = elementType();
  return type != 0 ? elements.size() / widthOf(type) : references.size();
}

const FakeObject* FakeJniEnv::objectOf(jobject reference) const {
  const auto found = objectsByReference_.find(reference);
  return found != objectsByReference_.end() ? found->second : nullptr;
}

const std::u16string* FakeJniEnv::textOf(jobject object) const {
  const FakeObject* found = objectOf(object);
  return found != nullptr && found->className == "java/lang/String" ? &found->text : nullptr;
}

// emplace_back on a deque never moves the elements already there, so every reference handed out
// before stays valid. The index then keys the new object by its own address.
FakeObject& FakeJniEnv::adopt(FakeObject object) {
  FakeObject& adopted = objects_.emplace_back(std::move(object));
  objectsByReference_.emplace(&adopted, &adopted);
  return adopted;
}

}  // namespace vardelon::wine
