// The baseline of every row: a client of the server with nothing of the
// library, holding its own reference on a server object of the same class
// and calling Invoke on it with arguments built once. Its calls cross the
// same process boundary through the same IDispatch proxy as the library's.
#pragma once

#include <windows.h>

#include <span>

#include "platform/holders.h"

namespace vardelon::wine {

class BareClient {
 public:
  // Creates a "Vardelon.Application" object as the library does; false
  // when there is none to create.
  bool open();

  // Registers the object in the process's Global Interface Table; the
  // table's cookie, 0 when it refused.
  DWORD share();
  // The object that share() registered under `cookie`, through a pointer
  // for the calling thread's apartment taken from the table once; false
  // when the table has none.
  bool openShared(DWORD cookie);

  // The member's identifier, looked up once by the caller; DISPID_UNKNOWN
  // when the server has no such member.
  DISPID member(const wchar_t* name);

  // Invoke with the arguments last first, as IDispatch takes them.
  HRESULT invoke(DISPID member, std::span<VARIANTARG> lastFirst, VARIANT* result,
                 WORD flags = DISPATCH_METHOD);

 private:
  com_ptr<IDispatch> server_;
};

}  // namespace vardelon::wine
