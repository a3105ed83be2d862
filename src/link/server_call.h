// One call of a server member, from the connection test to the report of
// its outcome: the one way the library calls the server.
//
//   ServerCall call(env, ServerMember::Reload);  // no connection: says so if
//   if (!call) return;                           // the member's row wants it
//   call.invoke({integerArgument(number)});      // reports a failure as the row says
#pragma once

#include <initializer_list>

#include "link/connection.h"
#include "link/diagnostic.h"
#include "link/server_member.h"
#include "platform/automation.h"

namespace vardelon {

class ServerCall {
 public:
  // Takes a lease on the connection; without one, writes "Not connected to
  // Vardelon" when the member's row says so, and tells the listener in any
  // case. Java arguments are looked at
  // only after this. Every diagnostic until the call ends names the member's
  // Java method and `subject`.
  ServerCall(JNIEnv* env, ServerMember member, const CallSubject& subject = {});

  explicit operator bool() const { return static_cast<bool>(lease_); }

  // Invokes the member on the leased connection with `arguments` in the
  // member's own order (stored last-first), locale 0x400, no named
  // arguments, the member's invoke kind. `result` is null for members whose
  // result is not used, otherwise a zero-filled VARIANT. A failure writes
  // "Invoke error 0x%x" when the row says so, tells the listener in any case
  // (with the exception record's code), and marks every later line of the
  // call as following from it. The arguments stay the caller's.
  HRESULT invoke(std::initializer_list<VARIANTARG> arguments, VARIANT* result = nullptr);

  // The connection this call leased, so that quit ends that one and no other.
  const Connection* connection() const { return lease_.get(); }

 private:
  JNIEnv* env_;
  ServerMember member_;
  const MemberRow& row_;
  DiagnosticScope scope_;
  ConnectionLease lease_;
};

}  // namespace vardelon
