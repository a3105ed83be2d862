#include "link/server_call.h"

#include <algorithm>
#include <string>

#include "link/apartment_release.h"
#include "link/call_recording.h"
#include "link/call_trace.h"
#include "link/diagnostic.h"
#include "platform/holders.h"

namespace vardelon {
namespace {

// The most arguments any member takes.
constexpr std::size_t kMaxArguments = 3;

// The texts a server leaves in the exception record are the caller's to free.
struct ExceptionRecord : EXCEPINFO {
  ExceptionRecord() : EXCEPINFO() {}
  ExceptionRecord(const ExceptionRecord&) = delete;
  ExceptionRecord& operator=(const ExceptionRecord&) = delete;
  ~ExceptionRecord() {
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
  }
};

}  // namespace

ServerCall::ServerCall(JNIEnv* env, ServerMember member, const CallSubject& subject)
    : env_(env), member_(member), row_(memberRow(member)), scope_(env, row_.javaMethod, subject) {
  // A connection ended from another apartment left its references to this one's calls.
  releaseWaitingHere();
  if (lease_) return;
  if (row_.saysNotConnected) {
    reportDiagnostic("Not connected to Vardelon\n");
  } else {
    tellListener("Not connected to Vardelon\n");
  }
}

HRESULT ServerCall::invoke(std::initializer_list<VARIANTARG> arguments, VARIANT* result) {
  if (!lease_) return E_UNEXPECTED;
  if (arguments.size() != row_.argumentCount || arguments.size() > kMaxArguments) {
    return DISP_E_BADPARAMCOUNT;
  }
  // The server takes the arguments last-first.
  VARIANTARG reversed[kMaxArguments]{};
  std::reverse_copy(arguments.begin(), arguments.end(), reversed);

  DISPPARAMS parameters{};
  if (arguments.size() > 0) {
    parameters.rgvarg = reversed;
    parameters.cArgs = static_cast<UINT>(arguments.size());
  }
  ExceptionRecord exception;
  UINT argumentError = 0;
  CallTrace* trace = CallTrace::active(env_);
  CallRecording* recording = CallRecording::active(env_);
  const std::string recorded =
      recording ? CallRecording::describeArguments(arguments) : std::string();
  const auto started = trace ? CallTrace::Clock::now() : CallTrace::Clock::time_point{};
  const CallDispatch server = lease_->dispatchHere();
  const HRESULT invoked =
      server ? server->Invoke(lease_->memberDispId(member_), IID_NULL, kServerLocale,
                              row_.invokeKind, &parameters, result, &exception, &argumentError)
             : server.obtained();
  // A server may leave the record to be filled only when someone reads it.
  if (invoked == DISP_E_EXCEPTION && exception.pfnDeferredFillIn != nullptr) {
    exception.pfnDeferredFillIn(&exception);
  }
  if (trace) trace->write(env_, row_, arguments, invoked, result, exception, started);
  if (recording) recording->write(row_, recorded, arguments, invoked, result, exception);
  if (FAILED(invoked)) {
    if (row_.reportsInvokeError) {
      reportFailure("Invoke error 0x%x\n", invoked, &exception);
    } else {
      tellListenerOfFailure("Invoke error 0x%x\n", invoked, &exception);
    }
    DiagnosticScope::markCallFailed();
  }
  return invoked;
}

}  // namespace vardelon
