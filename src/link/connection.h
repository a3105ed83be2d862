// The one process-wide connection to the Vardelon automation server.
//
// A Connection owns what connect obtained: the COM initialisation it began
// on its thread, both references on the server object and the members'
// identifiers. Every call holds a lease on the connection it started with,
// so ending the connection (disconnect, quit, close) never releases an
// object that a call is still using: it waits for the calls in flight, and
// calls that start afterwards find no connection. Calls take no lock and do
// not wait for one another; connect, disconnect and quit take connectLock.
#pragma once

#include <atomic>
#include <memory>

#include "link/apartment.h"
#include "link/holders.h"
#include "link/server_member.h"
#include "platform/automation.h"

namespace vardelon {

class Connection {
 public:
  // A new server object whose members all resolve; null when there is none,
  // with every reference obtained and the COM initialisation given back,
  // and the failure's code in `failure`.
  static std::shared_ptr<const Connection> open(HRESULT& failure);

  IDispatch* serverDispatch() const { return dispatch_.get(); }
  DISPID memberDispId(ServerMember member) const {
    return memberDispIds_[static_cast<std::size_t>(member)];
  }

 private:
  explicit Connection(ApartmentMembership apartment) : apartment_(std::move(apartment)) {}
  HRESULT attach();

  // Declared first, so given back last: after both references.
  ApartmentMembership apartment_;
  com_ptr<IUnknown> object_;
  com_ptr<IDispatch> dispatch_;
  DISPID memberDispIds_[kServerMemberCount] = {};
};

// A call's hold on the connection it started with. Empty when there was no
// connection.
class ConnectionLease {
 public:
  ConnectionLease();
  ConnectionLease(const ConnectionLease&) = delete;
  ConnectionLease& operator=(const ConnectionLease&) = delete;
  ~ConnectionLease();

  explicit operator bool() const { return connection_ != nullptr; }
  const Connection& operator*() const { return *connection_; }
  const Connection* operator->() const { return connection_.get(); }
  const Connection* get() const { return connection_.get(); }

 private:
  std::shared_ptr<const Connection> connection_;
};

// True from a successful connect until the connection ends.
extern std::atomic<bool> serverConnected;
// connect, disconnect and quit hold it while they change the connection.
extern CRITICAL_SECTION connectLock;
extern std::atomic<bool> connectLockReady;

// Sets the connection up unless there is one: S_OK when it did, S_FALSE
// when there was one, otherwise the failure's code.
HRESULT connectServer();

// Ends `which` (any connection when null) if it is still the current one:
// waits for the calls in flight on other threads, then gives back the
// references and, on the thread that began it, the COM initialisation. Two
// threads ending it at once end it once. True when this call ended it.
bool endConnection(const Connection* which = nullptr);

}  // namespace vardelon
