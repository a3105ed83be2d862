// connect, disconnect and isConnected, and the connection state they keep.
#include "link/connection.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string>

#include "com_mintova_vardelon_VardelonLink.h"
#include "link/apartment_release.h"
#include "link/call_trace.h"
#include "link/calls_in_flight.h"
#include "link/diagnostic.h"
#include "link/file_switch.h"

namespace vardelon {

// Where calls find the connection and count themselves in. A slot is never
// freed: a call may count itself in just after the connection left it. A
// connection given up with calls inside stays in its slot with them, and the
// next connection gets a new slot, which remembers the one it replaced.
struct LeaseSlot {
  std::atomic<const Connection*> connection = nullptr;
  CallsInFlight calls;
  // Kept, never released, once its calls outlived the wait.
  const Connection* givenUp = nullptr;
  const LeaseSlot* replaced = nullptr;
};

std::atomic<bool> serverConnected = false;
CRITICAL_SECTION connectLock;
std::atomic<bool> connectLockReady = false;

namespace {

constexpr std::chrono::milliseconds kDefaultEndWait{5000};

LeaseSlot firstSlot;
// Changed only under connectLock.
std::atomic<LeaseSlot*> currentSlot = &firstSlot;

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

// The connection in `slot` had calls that outlived the wait: it stays with
// them, its references held, and calls from now on count themselves in a
// new slot.
void giveUp(LeaseSlot* slot, const Connection* connection, long stillInFlight,
            std::chrono::milliseconds waited) {
  slot->givenUp = connection;
  auto* next = new LeaseSlot;
  next->replaced = slot;
  currentSlot.store(next);
  reportDiagnostic(
      "Vardelon did not return from %ld call(s) within %lld ms; their connection is given up "
      "unreleased\n",
      stillInFlight, static_cast<long long>(waited.count()));
}

// Keeps the words of the step that failed with `code`, and gives the code back.
HRESULT failedAt(std::string& failedStep, std::string words, HRESULT code) {
  failedStep = std::move(words);
  return code;
}

}  // namespace

std::unique_ptr<const Connection> Connection::open(HRESULT& failure, std::string& failedStep) {
  std::unique_ptr<Connection> connection(new Connection(ApartmentMembership::join()));
  failure = connection->attach(failedStep);
  if (FAILED(failure)) return nullptr;  // gives back in reverse: references, then COM
  return connection;
}

// A hold on the multithreaded apartment, a new server object's IUnknown and
// IDispatch references, every member's identifier in table order, and the
// IDispatch's entry in the Global Interface Table. The first failure stops,
// and `failedStep` says in words which step it was.
HRESULT Connection::attach(std::string& failedStep) {
  HRESULT step = CoIncrementMTAUsage(multithreadedUsage_.put());
  if (FAILED(step))
    return failedAt(failedStep, "the multithreaded apartment could not be held", step);
  CLSID serverClass;
  step = CLSIDFromProgID(OLESTR("Vardelon.Application"), &serverClass);
  if (FAILED(step)) {
    return failedAt(failedStep, "no application is registered as Vardelon.Application", step);
  }
  step = CoCreateInstance(serverClass, nullptr, CLSCTX_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(object_.put()));
  if (FAILED(step)) return failedAt(failedStep, "the server could not be created", step);
  step = object_.get()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch_.put()));
  if (FAILED(step)) return failedAt(failedStep, "the server has no IDispatch interface", step);
  for (std::size_t index = 0; index < kServerMemberCount; ++index) {
    LPOLESTR name = serverMemberName(static_cast<ServerMember>(index));
    step =
        dispatch_.get()->GetIDsOfNames(IID_NULL, &name, 1, kServerLocale, &memberDispIds_[index]);
    if (FAILED(step)) {
      std::string words = "the server has no member ";
      appendMemberName(words, name);
      return failedAt(failedStep, std::move(words), step);
    }
  }
  step = shared_.registerDispatch(dispatch_.get());
  if (FAILED(step)) {
    return failedAt(failedStep, "the server could not be entered in the Global Interface Table",
                    step);
  }
  return S_OK;
}

ConnectionLease::ConnectionLease() {
  LeaseSlot* slot = currentSlot.load();
  if (slot->connection.load() == nullptr) return;
  // Counted in before the connection is read again: whoever ends it either
  // sees this call's count or has already taken the connection away.
  slot->calls.enter();
  connection_ = slot->connection.load();
  if (connection_ == nullptr) {
    slot->calls.leave();
    return;
  }
  slot_ = slot;
  ++leasesHeldHere;
}

ConnectionLease::~ConnectionLease() {
  if (slot_ == nullptr) return;
  --leasesHeldHere;
  slot_->calls.leave();
}

std::chrono::milliseconds endWaitLimit(JNIEnv* env) {
  const std::string text =
      switchValue(env, "vardelon.link.disconnectTimeout", "VARDELON_LINK_DISCONNECT_TIMEOUT");
  // Up to a day: longer limits are not meant, and the deadline must not overflow.
  constexpr long long kLongest = 24LL * 60 * 60 * 1000;
  long long milliseconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, milliseconds);
  if (text.empty() || error != std::errc() || stop != end || milliseconds < 0)
    return kDefaultEndWait;
  return std::chrono::milliseconds(std::min(milliseconds, kLongest));
}

HRESULT connectServer(std::string& failedStep) {
  releaseWaitingHere();
  if (serverConnected) return S_FALSE;
  const ConnectGuard guard;
  // Another connect may have finished while this one waited for the lock.
  if (serverConnected) return S_FALSE;
  HRESULT failure = S_OK;
  std::unique_ptr<const Connection> connection = Connection::open(failure, failedStep);
  if (!connection) return failure;
  currentSlot.load()->connection.store(connection.release());
  serverConnected = true;
  return S_OK;
}

void tellConnectFailure(const std::string& failedStep, HRESULT code) {
  DiagnosticScope::attachFailure(code);
  tellListener("Cannot connect: %s (0x%x)\n", failedStep.c_str(), static_cast<unsigned>(code));
}

bool endConnection(JNIEnv* env, const Connection* which) {
  const ConnectGuard guard;
  LeaseSlot* slot = currentSlot.load();
  const Connection* ending = slot->connection.load();
  if (ending == nullptr || (which != nullptr && ending != which)) return false;
  slot->connection.store(nullptr);
  serverConnected = false;
  if (!slot->calls.atMost(leasesHeldHere)) {
    const std::chrono::milliseconds limit = endWaitLimit(env);
    if (const long stillInFlight = slot->calls.awaitAtMost(leasesHeldHere, limit)) {
      // Releasing a reference under a running call is what must never happen.
      giveUp(slot, ending, stillInFlight, limit);
      return true;
    }
  }
  // No call holds it any more: released now, or by a thread of its apartment.
  const HomeApartment home = ending->home();
  releaseInApartment(std::shared_ptr<const Connection>(ending), home);
  return true;
}

}  // namespace vardelon

// connect and disconnect use the JVM only once connected, tracing or
// failed: a connect that succeeds decides the trace, as the first call to
// the server would (a diagnostic about its file names connect), and a
// failed one tells the listener which step failed; otherwise neither has a
// line.
JNIEXPORT jboolean JNICALL Java_com_mintova_vardelon_VardelonLink_connect(JNIEnv* env, jobject) {
  using vardelon::CallTrace;
  const auto started = CallTrace::Clock::now();
  std::string failedStep;
  const HRESULT outcome = vardelon::connectServer(failedStep);
  const vardelon::DiagnosticScope scope(env, "connect");
  CallTrace* trace = SUCCEEDED(outcome) ? CallTrace::active(env) : CallTrace::decided();
  if (trace) trace->writeConnection(env, "connect", outcome, "already connected", started);
  if (FAILED(outcome)) vardelon::tellConnectFailure(failedStep, outcome);
  return SUCCEEDED(outcome) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_mintova_vardelon_VardelonLink_disconnect(JNIEnv* env, jobject) {
  using vardelon::CallTrace;
  const vardelon::DiagnosticScope scope(env, "disconnect");
  CallTrace* trace = CallTrace::decided();
  const auto started = trace ? CallTrace::Clock::now() : CallTrace::Clock::time_point{};
  const HRESULT outcome = vardelon::endConnection(env) ? S_OK : S_FALSE;
  if (trace) trace->writeConnection(env, "disconnect", outcome, "not connected", started);
}

JNIEXPORT jboolean JNICALL Java_com_mintova_vardelon_VardelonLink_isConnected(JNIEnv*, jobject) {
  return vardelon::serverConnected ? JNI_TRUE : JNI_FALSE;
}
