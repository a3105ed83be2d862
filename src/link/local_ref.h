// JNI local references as owned values. The JVM guarantees room for only 16
// local references in a native method; a loop over rows or elements frees
// what each turn made, so values of any size stay within that.
#pragma once

#include <jni.h>

#include <utility>

namespace vardelon {

// A local reference, deleted at the end of its scope unless released.
template <typename Reference>
class local_ref {
 public:
  local_ref(JNIEnv* env, Reference reference) : env_(env), reference_(reference) {}
  local_ref(local_ref&& other) noexcept
      : env_(other.env_), reference_(std::exchange(other.reference_, nullptr)) {}
  local_ref& operator=(local_ref&&) = delete;
  ~local_ref() {
    if (reference_ != nullptr) env_->DeleteLocalRef(reference_);
  }

  Reference get() const { return reference_; }
  explicit operator bool() const { return reference_ != nullptr; }
  // Hands the reference to the caller, who returns it to Java or frees it.
  Reference release() { return std::exchange(reference_, nullptr); }

 private:
  JNIEnv* env_;
  Reference reference_;
};

template <typename Reference>
local_ref(JNIEnv*, Reference) -> local_ref<Reference>;

}  // namespace vardelon
