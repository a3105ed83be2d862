// connect, disconnect and isConnected, and the connection state they keep.
#include "link/connection.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "com_mintova_vardelon_VardelonLink.h"
#include "link/call_trace.h"
#include "link/diagnostic.h"
#include "link/apartment_release.h"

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

std::shared_ptr<const Connection> Connection::open(HRESULT& failure) {
  std::shared_ptr<Connection> connection(new Connection(ApartmentMembership::join()));
  failure = connection->attach();
  if (FAILED(failure)) return nullptr;  // gives back in reverse: references, then COM
  return connection;
}

// A hold on the multithreaded apartment, a new server object's IUnknown and
// IDispatch references, every member's identifier in table order, and the
// IDispatch's entry in the Global Interface Table. The first failure stops.
HRESULT Connection::attach() {
  HRESULT step = CoIncrementMTAUsage(multithreadedUsage_.put());
  CLSID serverClass;
  if (SUCCEEDED(step)) step = CLSIDFromProgID(OLESTR("Vardelon.Application"), &serverClass);
  if (SUCCEEDED(step)) {
    step = CoCreateInstance(serverClass, nullptr, CLSCTX_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(object_.put()));
  }
  if (SUCCEEDED(step)) {
    step = object_.get()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch_.put()));
  }
  for (std::size_t index = 0; index < kServerMemberCount && SUCCEEDED(step); ++index) {
    LPOLESTR name = serverMemberName(static_cast<ServerMember>(index));
    step =
        dispatch_.get()->GetIDsOfNames(IID_NULL, &name, 1, kServerLocale, &memberDispIds_[index]);
  }
  if (SUCCEEDED(step)) step = shared_.registerDispatch(dispatch_.get());
  return FAILED(step) ? step : S_OK;
}

ConnectionLease::ConnectionLease() : connection_(current.load()) {
  if (connection_) ++leasesHeldHere;
}

ConnectionLease::~ConnectionLease() {
  if (connection_) --leasesHeldHere;
}

HRESULT connectServer() {
  releaseWaitingHere();
  if (serverConnected) return S_FALSE;
  const ConnectGuard guard;
  // Another connect may have finished while this one waited for the lock.
  if (serverConnected) return S_FALSE;
  HRESULT failure = S_OK;
  std::shared_ptr<const Connection> connection = Connection::open(failure);
  if (!connection) return failure;
  current.store(std::move(connection));
  serverConnected = true;
  return S_OK;
}

bool endConnection(const Connection* which) {
  const ConnectGuard guard;
  std::shared_ptr<const Connection> ending = current.load();
  if (!ending || (which != nullptr && ending.get() != which)) return false;
  current.store(nullptr);
  serverConnected = false;
  waitForOtherLeases(ending);
  const HomeApartment home = ending->home();
  releaseInApartment(std::move(ending), home);
  return true;
}

}  // namespace vardelon

// connect and disconnect use the JVM only once connected or tracing: a
// connect that succeeds decides the trace, as the first call to the server
// would (a diagnostic about its file names connect); until then, neither
// has a line.
JNIEXPORT jboolean JNICALL Java_com_mintova_vardelon_VardelonLink_connect(JNIEnv* env, jobject) {
  using vardelon::CallTrace;
  const auto started = CallTrace::Clock::now();
  const HRESULT outcome = vardelon::connectServer();
  const vardelon::DiagnosticScope scope(env, "connect");
  CallTrace* trace = SUCCEEDED(outcome) ? CallTrace::active(env) : CallTrace::decided();
  if (trace) trace->writeConnection(env, "connect", outcome, "already connected", started);
  return SUCCEEDED(outcome) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_disconnect(JNIEnv* env, jobject) {
  using vardelon::CallTrace;
  CallTrace* trace = CallTrace::decided();
  const auto started = trace ? CallTrace::Clock::now() : CallTrace::Clock::time_point{};
  const HRESULT outcome = vardelon::endConnection() ? S_OK : S_FALSE;
  if (trace) trace->writeConnection(env, "disconnect", outcome, "not connected", started);
}

JNIEXPORT jboolean JNICALL Java_com_mintova_vardelon_VardelonLink_isConnected(JNIEnv*, jobject) {
  return vardelon::serverConnected ? JNI_TRUE : JNI_FALSE;
}
