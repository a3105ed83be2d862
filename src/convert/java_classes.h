// The Java classes the conversions use, with the methods they call: looked
// up once per process, on first use, instead of on every value.
#pragma once

#include <jni.h>

#include "convert/element_types.h"

namespace vardelon {

// The classes of one element type: its wrapper, with the constructor that
// boxes a scalar and the accessor that unboxes it, its row and its matrix.
struct ElementClasses {
  jclass wrapper;
  jmethodID constructor;
  jmethodID accessor;
  jclass row;
  jclass matrix;
};

class JavaClasses {
 public:
  // The classes of this process, looked up by the first call that gets them
  // all. Null, with the Java exception pending, when a lookup fails; nothing
  // found is kept then, and a later call looks everything up again.
  static const JavaClasses* get(JNIEnv* env);

  // Those of `type`, an entry of elementTypes().
  const ElementClasses& of(const ElementType& type) const;
  jclass string() const { return string_; }
  jclass object() const { return object_; }

 private:
  friend class ClassLookup;

  ElementClasses elements_[kElementTypeCount]{};
  jclass string_ = nullptr;
  jclass object_ = nullptr;
};

}  // namespace vardelon
