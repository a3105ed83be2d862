/*
 * Implements IDispatch for the shared application, with both GetIDsOfNames and Invoke looking
 * members up in the dispatch table. Invoke checks the interface, the invoke kind and the shape of
 * the arguments, then picks a handler. An active Replay answers without the application's mutex;
 * otherwise the member's action runs on the Application under its mutex. A DISP_E_EXCEPTION result
 * is described from the application's last failure. The count starts at one for the creator, and
 * the last Release finishes any active replay before deleting the object.
 */
#include "server/server_object.h"

#include <mutex>
#include <new>
#include <string_view>

#include "replay/replay.h"
#include "server/dispatch_table.h"
#include "value/ole_text.h"

namespace vardelon::simulator {

namespace {

// The exception record of a failed command, which the caller frees: the
// server's name, what went wrong, and the failure's own code.
void describeFailure(const Failure& failure, EXCEPINFO* exception) {
  if (exception == nullptr) return;
  *exception = EXCEPINFO{};
  exception->bstrSource = SysAllocString(OLESTR("Vardelon.Application"));
  const OleString description = toOleString(failure.description);
  // The allocation is length-counted, so the whole description is kept even when it holds zero
  // characters.
  exception->bstrDescription =
      SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
  exception->scode = failure.code;
}

// A replay answers instead of the model; it ends at "Quit".
HRESULT answerFromReplay(Replay& replay, const Member& member, DISPPARAMS& params, VARIANT* result,
                         EXCEPINFO* exception) {
  const HRESULT hr = replay.answer(member.name, params, result, exception);
  // The replay is finished only after it has answered the Quit, so that answer still comes from
  // it.
  if (member.name == OleStringView(OLESTR("Quit"))) replay.finish();
  return hr;
}

}  // namespace

ServerObject::ServerObject(std::shared_ptr<Application> application)
    : application_(std::move(application)) {
  // Aggregates the marshaler with this object as outer. When creation fails, marshaler_ stays null
  // and an IMarshal query ends in E_NOINTERFACE.
  CoCreateFreeThreadedMarshaler(this, &marshaler_);
}

ServerObject::~ServerObject() {
  if (marshaler_ != nullptr) marshaler_->Release();
}

HRESULT ServerObject::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IMarshal) && marshaler_ != nullptr) {
    return marshaler_->QueryInterface(riid, object);
  }
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG ServerObject::AddRef() {
  return ++references_;
}

ULONG ServerObject::Release() {
  // Works on the local count, because no member may be read after delete this.
  const ULONG left = --references_;
  if (left == 0) {
    if (Replay* replay = Replay::active()) replay->finish();
    delete this;
  }
  return left;
}

HRESULT ServerObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT ServerObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return DISP_E_BADINDEX;  // the server has no type information
}

HRESULT ServerObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (names == nullptr || ids == nullptr || count == 0 || names[0] == nullptr) {
    return E_INVALIDARG;
  }
  // Names after the first would be parameter names, and no member has any.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const Member* member = findMember(OleStringView(names[0]));
  if (member == nullptr) return DISP_E_UNKNOWNNAME;
  ids[0] = member->id;
  // Extra names keep DISPID_UNKNOWN while ids[0] still gets the member's id.
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT ServerObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const Member* member = findMember(id);
  // A member is refused when none of the caller's invoke flags match its invoke kind.
  if (member == nullptr || (flags & member->invokeKind) == 0) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr)) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (params->cArgs != member->argumentCount) return DISP_E_BADPARAMCOUNT;
  // The replay is consulted before the running check and without the mutex, so it answers even
  // after the application has quit.
  if (Replay* replay = Replay::active()) {
    const HRESULT answered = answerFromReplay(*replay, *member, *params, result, exception);
    // The application the replay stands in for has quit too.
    if (member->name == OleStringView(OLESTR("Quit"))) {
      std::scoped_lock lock(application_->mutex());
      application_->quit();
    }
    return answered;
  }

  std::scoped_lock lock(application_->mutex());
  // After Quit, every member, Quit included, returns kApplicationGone.
  if (!application_->running()) return kApplicationGone;
  try {
    const HRESULT hr = member->action(*application_, Arguments(*params, argumentError), result);
    if (hr == DISP_E_EXCEPTION) describeFailure(application_->lastFailure(), exception);
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace vardelon::simulator
