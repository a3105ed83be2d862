// Owners of automation resources, released when they go out of scope. One
// generic holder and one-line aliases; each is movable, hands its resource
// out with release(), and takes one from an out-parameter through put().
#pragma once

#include <cstring>
#include <utility>

#include "platform/automation.h"

namespace vardelon {

// A handle freed by `Free` unless released.
template <typename Handle, auto Free>
class unique_handle {
 public:
  unique_handle() = default;
  explicit unique_handle(Handle handle) : handle_(handle) {}
  unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
  unique_handle& operator=(unique_handle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~unique_handle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  Handle release() { return std::exchange(handle_, nullptr); }
  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) Free(handle_);
    handle_ = handle;
  }
  // For an out-parameter: frees what is held and gives the slot to fill.
  Handle* put() {
    reset();
    return &handle_;
  }

 private:
  Handle handle_ = nullptr;
};

using unique_bstr = unique_handle<BSTR, SysFreeString>;
using unique_safearray = unique_handle<SAFEARRAY*, SafeArrayDestroy>;

template <typename Interface>
void releaseReference(Interface* reference) {
  reference->Release();
}

// One reference on a COM object, given back unless released.
template <typename Interface>
using com_ptr = unique_handle<Interface*, releaseReference<Interface>>;

// A hold on the process's multithreaded apartment, which lives while there
// is one.
using unique_mta_usage = unique_handle<CO_MTA_USAGE_COOKIE, CoDecrementMTAUsage>;

// A VARIANT that starts empty (every byte zero) and is cleared at the end of
// its scope.
class unique_variant {
 public:
  unique_variant() { std::memset(&value_, 0, sizeof value_); }
  explicit unique_variant(const VARIANT& adopted) : value_(adopted) {}
  unique_variant(unique_variant&& other) noexcept : value_(other.release()) {}
  unique_variant& operator=(unique_variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&value_);
      value_ = other.release();
    }
    return *this;
  }
  ~unique_variant() { VariantClear(&value_); }

  VARIANT* get() { return &value_; }
  const VARIANT* get() const { return &value_; }
  VARIANT& operator*() { return value_; }
  const VARIANT& operator*() const { return value_; }
  VARIANT* operator->() { return &value_; }
  VARTYPE type() const { return V_VT(&value_); }

  // Hands the value over and leaves this holder empty.
  VARIANT release() {
    const VARIANT taken = value_;
    std::memset(&value_, 0, sizeof value_);
    return taken;
  }

 private:
  VARIANT value_;
};

}  // namespace vardelon
