// The server's IDispatch for callers in every apartment. The connection
// registers its pointer in the process's Global Interface Table; a call from
// another apartment than the connection's takes a pointer for its own
// apartment from there and gives it back when it ends.
#pragma once

#include "platform/automation.h"
#include "platform/holders.h"

namespace vardelon {

// One entry of the Global Interface Table, revoked when it goes. Revoking
// is allowed from any apartment.
class SharedDispatch {
 public:
  SharedDispatch() = default;
  SharedDispatch(SharedDispatch&& other) noexcept;
  SharedDispatch& operator=(SharedDispatch&&) = delete;
  ~SharedDispatch();

  // Registers `dispatch`, a pointer of the calling thread's apartment.
  HRESULT registerDispatch(IDispatch* dispatch);

  // A pointer to the registered object for the calling thread's apartment.
  HRESULT take(com_ptr<IDispatch>& taken) const;

 private:
  com_ptr<IGlobalInterfaceTable> table_;
  DWORD cookie_ = 0;
};

// The server's IDispatch as one call uses it: a pointer the connection lends
// or one taken for this call, which goes with the holder.
class CallDispatch {
 public:
  explicit CallDispatch(IDispatch* lent) : pointer_(lent) {}
  explicit CallDispatch(const SharedDispatch& shared)
      : obtained_(shared.take(taken_)), pointer_(taken_.get()) {}

  // Null when no pointer could be had; obtained() says why.
  IDispatch* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  HRESULT obtained() const { return obtained_; }

 private:
  com_ptr<IDispatch> taken_;
  HRESULT obtained_ = S_OK;
  IDispatch* pointer_;
};

}  // namespace vardelon
