// connect, disconnect and isConnected, and the connection state they keep.
#include "link/connection.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "com_mintova_vardelon_VardelonLink.h"

namespace vardelon {

std::atomic<bool> serverConnected = false;
CRITICAL_SECTION connectLock;
std::atomic<bool> connectLockReady = false;

namespace {

// The connection calls lease; null while there is none.
std::atomic<std::shared_ptr<const Connection>> current;

// Leases this thread holds, which its own end of the connection must not
// wait for.
thread_local long leasesHeldHere = 0;

// connectLock, held for the life of the guard. The first user initialises
// it, however many arrive at once.
class ConnectGuard {
 public:
  ConnectGuard() {
    static std::once_flag initialised;
    std::call_once(initialised, [] {
      InitializeCriticalSection(&connectLock);
      connectLockReady = true;
    });
    EnterCriticalSection(&connectLock);
  }
  ConnectGuard(const ConnectGuard&) = delete;
  ConnectGuard& operator=(const ConnectGuard&) = delete;
  ~ConnectGuard() { LeaveCriticalSection(&connectLock); }
};

void waitForOtherLeases(const std::shared_ptr<const Connection>& ending) {
  // One count is `ending` itself.
  while (ending.use_count() > 1 + leasesHeldHere) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

}  // namespace

std::shared_ptr<const Connection> Connection::open() {
  std::shared_ptr<Connection> connection(new Connection(ApartmentMembership::join()));
  if (!connection->attach()) return nullptr;  // gives back in reverse: references, then COM
  return connection;
}

// A new server object: its IUnknown and IDispatch references, and every
// member's identifier in table order. The first failure stops.
bool Connection::attach() {
  CLSID serverClass;
  if (FAILED(CLSIDFromProgID(OLESTR("Vardelon.Application"), &serverClass))) return false;
  if (FAILED(CoCreateInstance(serverClass, nullptr, CLSCTX_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(object_.put())))) {
    return false;
  }
  if (FAILED(object_.get()->QueryInterface(IID_IDispatch,
                                           reinterpret_cast<void**>(dispatch_.put())))) {
    return false;
  }
  for (std::size_t index = 0; index < kServerMemberCount; ++index) {
    LPOLESTR name = serverMemberName(static_cast<ServerMember>(index));
    if (FAILED(dispatch_.get()->GetIDsOfNames(IID_NULL, &name, 1, kServerLocale,
                                              &memberDispIds_[index]))) {
      return false;
    }
  }
  return true;
}

ConnectionLease::ConnectionLease() : connection_(current.load()) {
  if (connection_) ++leasesHeldHere;
}

ConnectionLease::~ConnectionLease() {
  if (connection_) --leasesHeldHere;
}

bool connectServer() {
  if (serverConnected) return true;
  const ConnectGuard guard;
  // Another connect may have finished while this one waited for the lock.
  if (serverConnected) return true;
  std::shared_ptr<const Connection> connection = Connection::open();
  if (!connection) return false;
  current.store(std::move(connection));
  serverConnected = true;
  return true;
}

void endConnection(const Connection* which) {
  const ConnectGuard guard;
  std::shared_ptr<const Connection> ending = current.load();
  if (!ending || (which != nullptr && ending.get() != which)) return;
  current.store(nullptr);
  serverConnected = false;
  waitForOtherLeases(ending);
}

}  // namespace vardelon

JNIEXPORT jboolean JNICALL Java_com_mintova_vardelon_VardelonLink_connect(JNIEnv*, jobject) {
  return vardelon::connectServer() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_disconnect(JNIEnv*, jobject) {
  vardelon::endConnection();
}

JNIEXPORT jboolean JNICALL Java_com_mintova_vardelon_VardelonLink_isConnected(JNIEnv*, jobject) {
  return vardelon::serverConnected ? JNI_TRUE : JNI_FALSE;
}
