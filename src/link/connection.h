// The one process-wide connection to the Vardelon automation server.
//
// A Connection owns what connect obtained: the COM initialisation it began
// on its thread, a hold on the process's multithreaded apartment (so that
// threads without COM can call), both references on the server object, the
// object's entry in the Global Interface Table and the members'
// identifiers. Calls from the connecting thread's apartment use its pointer;
// calls from any other take one for their apartment from the table. Every call holds a lease on the
// connection it started with, so ending the connection (disconnect, quit, close) never releases an
// object that a call is still using: it waits for the calls in flight, and
// calls that start afterwards find no connection. Calls take no lock and do
// not wait for one another; connect, disconnect and quit take connectLock.
//
// The wait has a limit. A call that does not come back (an application
// that hangs in a modal dialog) keeps its connection: when the limit
// passes, that connection is given up with every reference it holds, never
// released, and said so once; the next connect makes a new one.
#pragma once

#include <jni.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "link/apartment.h"
#include "link/server_member.h"
#include "link/shared_dispatch.h"
#include "platform/automation.h"
#include "platform/holders.h"

namespace vardelon {

class Connection {
 public:
  // A new server object whose members all resolve; null when there is none,
  // with every reference obtained and the COM initialisation given back,
  // the failure's code in `failure` and its step, in words, in `failedStep`.
  static std::unique_ptr<const Connection> open(HRESULT& failure, std::string& failedStep);

  IDispatch* serverDispatch() const { return dispatch_.get(); }
  // The server's IDispatch for a call from the calling thread.
  CallDispatch dispatchHere() const {
    return home_.holdsCallingThread() ? CallDispatch(dispatch_.get()) : CallDispatch(shared_);
  }
  const HomeApartment& home() const { return home_; }
  DISPID memberDispId(ServerMember member) const {
    return memberDispIds_[static_cast<std::size_t>(member)];
  }

 private:
  explicit Connection(ApartmentMembership apartment)
      : apartment_(std::move(apartment)), home_(HomeApartment::ofCallingThread()) {}
  HRESULT attach(std::string& failedStep);

  // Given back in reverse: the table's entry, both references, the hold on
  // the multithreaded apartment, and last the COM initialisation.
  ApartmentMembership apartment_;
  unique_mta_usage multithreadedUsage_;
  HomeApartment home_;
  com_ptr<IUnknown> object_;
  com_ptr<IDispatch> dispatch_;
  SharedDispatch shared_;
  DISPID memberDispIds_[kServerMemberCount] = {};
};

struct LeaseSlot;

// A call's hold on the connection it started with: one count among the
// connection's calls in flight. Empty when there was no connection.
class ConnectionLease {
 public:
  ConnectionLease();
  ConnectionLease(const ConnectionLease&) = delete;
  ConnectionLease& operator=(const ConnectionLease&) = delete;
  ~ConnectionLease();

  explicit operator bool() const { return connection_ != nullptr; }
  const Connection& operator*() const { return *connection_; }
  const Connection* operator->() const { return connection_; }
  const Connection* get() const { return connection_; }

 private:
  LeaseSlot* slot_ = nullptr;
  const Connection* connection_ = nullptr;
};

// True from a successful connect until the connection ends.
extern std::atomic<bool> serverConnected;
// connect, disconnect and quit hold it while they change the connection.
extern CRITICAL_SECTION connectLock;
extern std::atomic<bool> connectLockReady;

// Sets the connection up unless there is one: S_OK when it did, S_FALSE
// when there was one, otherwise the failure's code, with the step that
// failed in words in `failedStep` ("the server could not be created").
HRESULT connectServer(std::string& failedStep);

// Tells the listener alone which step of connect failed, in words and with
// its code: "Cannot connect: <step> (0x%x)". Standard error hears nothing.
void tellConnectFailure(const std::string& failedStep, HRESULT code);

// How long ending a connection waits for its calls in flight: the system
// property vardelon.link.disconnectTimeout, else the environment variable
// VARDELON_LINK_DISCONNECT_TIMEOUT, in milliseconds (up to a day); 5 seconds
// without either, or for a value that is not a whole number from 0.
std::chrono::milliseconds endWaitLimit(JNIEnv* env);

// Ends `which` (any connection when null) if it is still the current one:
// waits for the calls in flight on other threads, then gives back the
// references and, on the thread that began it, the COM initialisation. When
// calls are still in flight after the wait's limit, the connection is given
// up instead and a line says so. The limit is read only when there are
// calls to wait for. Two threads ending it at once end it once; true when
// this call ended it. References of another apartment than the calling
// thread's wait for a thread of theirs (apartment_release.h).
bool endConnection(JNIEnv* env, const Connection* which = nullptr);

}  // namespace vardelon
