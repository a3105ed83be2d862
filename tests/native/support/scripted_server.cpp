/*
 * Implements the scripted automation server that the native suites connect to in place of the real
 * application. A registered class object hands each creation to `createObject`, which makes a
 * `ScriptedObject`; that object forwards reference counting, name lookup and `Invoke` back to the
 * server with its own index. The server keeps the script (answers, lacking members, held calls,
 * creation failure and delay) and the records (calls, lookups, per-object counts) under one mutex,
 * so calls from any thread can be checked afterwards. Objects are never destroyed before the
 * server, so every index stays valid. `OwnedVariant` owns each VARIANT that is scripted or
 * recorded.
 */
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "application_members.h"

namespace vardelon {
namespace {

// The server answers to the names tests know, not to the library's table.
constexpr const auto& kMemberNames = testing::kApplicationMemberNames;
// `nameOf` indexes the table by the enum's value and `memberNamed` casts an index back, so the
// table must have one entry per member.
static_assert(kMemberNames.size() == kServerMemberCount);

std::u16string_view nameOf(ServerMember member) {
  return kMemberNames[static_cast<std::size_t>(member)];
}

// Linear search: the first member whose name matches exactly, or nullopt, which `lookUp` turns
// into DISP_E_UNKNOWNNAME.
std::optional<ServerMember> memberNamed(std::u16string_view name) {
  for (std::size_t index = 0; index < kServerMemberCount; ++index) {
    if (kMemberNames[index] == name) return static_cast<ServerMember>(index);
  }
  return std::nullopt;
}

// The registry file and the member names are ASCII.
std::string ascii(std::u16string_view text) {
  // Each UTF-16 code unit becomes one char, so the result has the same length as the text.
  return {text.begin(), text.end()};
}

}  // namespace

void PrintTo(ServerMember member, std::ostream* out) {
  *out << ascii(nameOf(member));
}

}  // namespace vardelon

namespace vardelon::testing {

// ---- OwnedVariant

OwnedVariant::OwnedVariant() {
  // All-zero bits make `vt` VT_EMPTY, a state that `VariantCopy` may overwrite and `VariantClear`
  // leaves alone.
  std::memset(&value_, 0, sizeof value_);
}

// A shallow copy: whatever `value` points to (a BSTR, an interface) now belongs to this owner, so
// the caller must not clear it too.
OwnedVariant OwnedVariant::adopt(const VARIANT& value) {
  OwnedVariant owned;
  owned.value_ = value;
  return owned;
}

// `VariantCopy` copies deeply: BSTRs are duplicated and interfaces gain a reference.
OwnedVariant OwnedVariant::copyOf(const VARIANT& value) {
  OwnedVariant owned;
  VariantCopy(&owned.value_, &value);
  return owned;
}

OwnedVariant::OwnedVariant(const OwnedVariant& other) : OwnedVariant() {
  VariantCopy(&value_, &other.value_);
}

// The source is zeroed to VT_EMPTY so that its destructor frees nothing now owned here.
OwnedVariant::OwnedVariant(OwnedVariant&& other) noexcept : value_(other.value_) {
  std::memset(&other.value_, 0, sizeof other.value_);
}

// Copy-and-swap: `other` is already a copy or a moved value, and its destructor clears the value
// this object held before.
OwnedVariant& OwnedVariant::operator=(OwnedVariant other) noexcept {
  std::swap(value_, other.value_);
  return *this;
}

OwnedVariant::~OwnedVariant() {
  VariantClear(&value_);
}

OwnedVariant intVariant(LONG value) {
  VARIANT made{};
  made.vt = VT_I4;
  made.lVal = value;
  return OwnedVariant::adopt(made);
}

OwnedVariant textVariant(std::u16string_view text) {
  VARIANT made{};
  made.vt = VT_BSTR;
  made.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return OwnedVariant::adopt(made);
}

// ---- TemporaryRegistry

namespace {

// Formats the CLSID in registry brace form with uppercase hex, 38 characters plus the terminator
// in a 40-byte buffer, and returns one .reg section that maps the ProgID's CLSID key to it, with
// CRLF line ends.
std::string registryText(std::u16string_view progId, const CLSID& classId) {
  char guid[40];
  std::snprintf(guid, sizeof guid, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                classId.Data1, classId.Data2, classId.Data3, classId.Data4[0], classId.Data4[1],
                classId.Data4[2], classId.Data4[3], classId.Data4[4], classId.Data4[5],
                classId.Data4[6], classId.Data4[7]);
  return "[HKEY_CLASSES_ROOT\\" + ascii(progId) + "\\CLSID]\r\n@=\"" + guid + "\"\r\n\r\n";
}

}  // namespace

TemporaryRegistry::TemporaryRegistry() {
  // Only the header, so no ProgID resolves and connecting finds no server.
  files_.useOnly(kRegHeader);
}

TemporaryRegistry::TemporaryRegistry(std::u16string_view progId, const CLSID& classId) {
  files_.useOnly(kRegHeader + registryText(progId, classId));
}

// ---- The COM objects: thin fronts that hand everything to the server.

class ScriptedObject final : public IDispatch {
 public:
  ScriptedObject(ScriptedServer& server, std::size_t index)
      : server_(server), index_(index), identity_(*this) {}

  // IID_IUnknown always yields the separate identity pointer; IID_IDispatch yields this object
  // unless the server refuses it. The AddRef goes through whichever face was returned, so the
  // per-face counts record which pointer the reference was taken through.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) {
      *object = &identity_;
    } else if (IsEqualIID(riid, IID_IDispatch) && !server_.refusesDispatch()) {
      *object = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(*object)->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    // Counts live in the server and nothing is deleted at zero; the object stays in `objects_`.
    return server_.addRef(index_, ScriptedServer::Face::Dispatch);
  }
  ULONG STDMETHODCALLTYPE Release() override {
    return server_.release(index_, ScriptedServer::Face::Dispatch);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    // No type information, so a caller has to resolve members through GetIDsOfNames.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return server_.lookUp(index_, riid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispId, REFIID riid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override {
    return server_.invoke(index_, dispId, riid, locale, flags, parameters, result, exception,
                          argumentError);
  }

 private:
  // What QueryInterface gives for IID_IUnknown: a pointer apart from the
  // IDispatch one, as COM allows, so that a test sees whether each
  // reference is given back through the pointer it came with.
  class Identity final : public IUnknown {
   public:
    explicit Identity(ScriptedObject& object) : object_(object) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
      return object_.QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
      return object_.server_.addRef(object_.index_, ScriptedServer::Face::Unknown);
    }
    ULONG STDMETHODCALLTYPE Release() override {
      return object_.server_.release(object_.index_, ScriptedServer::Face::Unknown);
    }

   private:
    ScriptedObject& object_;
  };

  ScriptedServer& server_;
  std::size_t index_;
  Identity identity_;
};

// ---- ScriptedServer

// {6F1B3A52-9C0E-4D7A-8E21-5B4C3D2A1F09}
const CLSID ScriptedServer::kClassId = {
    0x6F1B3A52, 0x9C0E, 0x4D7A, {0x8E, 0x21, 0x5B, 0x4C, 0x3D, 0x2A, 0x1F, 0x09}};

// `factory_` is built before `registry_` (declaration order) and holds a reference to this server;
// the registry makes "Vardelon.Application" resolve to `kClassId`.
ScriptedServer::ScriptedServer()
    : factory_(Creation{*this}),
      registry_(std::make_unique<TemporaryRegistry>(u"Vardelon.Application", kClassId)) {
  // Class objects are registered from an initialised apartment.
  comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  const HRESULT registered = CoRegisterClassObject(kClassId, &factory_, CLSCTX_INPROC_SERVER,
                                                   REGCLS_MULTIPLEUSE, &registration_);
  if (FAILED(registered)) {
    ADD_FAILURE() << "CoRegisterClassObject failed: 0x" << std::hex << registered;
  }
}

ScriptedServer::~ScriptedServer() {
  // Revoked before uninitialising, while the apartment the registration was made in still exists.
  CoRevokeClassObject(registration_);
  if (comInitialised_) CoUninitialize();
}

DISPID ScriptedServer::dispIdOf(ServerMember member) {
  // Member 0 gets 1000, member 1 gets 1037, member 2 gets 1074: each at least 1000 and 37 apart,
  // never 0 or the position.
  return 1000 + 37 * static_cast<DISPID>(member);
}

std::u16string ScriptedServer::memberName(ServerMember member) {
  return std::u16string(nameOf(member));
}

void ScriptedServer::answer(ServerMember member, Answer scripted) {
  std::lock_guard lock(mutex_);
  answers_[member] = std::move(scripted);
}

void ScriptedServer::lack(ServerMember member) {
  std::lock_guard lock(mutex_);
  lacking_.insert(member);
}

void ScriptedServer::refuseDispatch() {
  std::lock_guard lock(mutex_);
  refuseDispatch_ = true;
}

void ScriptedServer::failCreation(HRESULT result) {
  std::lock_guard lock(mutex_);
  creationFailure_ = result;
}

void ScriptedServer::slowCreation(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  creationDelay_ = delay;
}

void ScriptedServer::holdCalls(ServerMember member) {
  std::lock_guard lock(mutex_);
  holding_.insert(member);
}

bool ScriptedServer::awaitHeldCalls(std::size_t count) {
  std::unique_lock lock(mutex_);
  // The predicate is checked under the mutex on every wakeup; after a minute `wait_for` gives the
  // predicate's value then, false if too few calls arrived.
  return heldCallsChanged_.wait_for(lock, std::chrono::minutes(1),
                                    [&] { return heldCalls_ >= count; });
}

void ScriptedServer::finishHeldCalls() {
  std::lock_guard lock(mutex_);
  // Clearing the set releases the held calls of every member; `holdCalls` has to be called again
  // to hold later ones.
  holding_.clear();
  heldCallsChanged_.notify_all();
}

std::vector<RecordedCall> ScriptedServer::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<NameLookup> ScriptedServer::lookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

std::vector<ObjectCounts> ScriptedServer::objects() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void ScriptedServer::reset() {
  std::lock_guard lock(mutex_);
  answers_.clear();
  lacking_.clear();
  refuseDispatch_ = false;
  creationFailure_ = S_OK;
  creationDelay_ = std::chrono::milliseconds{0};
  holding_.clear();
  // Held calls wake and return, since `holding_` is now empty; `counts_` and `objects_` stay so
  // recorded indices keep meaning the same objects.
  heldCallsChanged_.notify_all();
  calls_.clear();
  lookups_.clear();
}

HRESULT ScriptedServer::createObject(REFIID riid, void** object) {
  std::chrono::milliseconds delay;
  HRESULT failure;
  ScriptedObject* made;
  {
    std::lock_guard lock(mutex_);
    delay = creationDelay_;
    failure = creationFailure_;
    counts_.emplace_back();
    // The counts entry is appended together with the object, so the index passed in
    // (`objects_.size()` before the push) is the object's entry in `counts_`.
    objects_.push_back(std::make_unique<ScriptedObject>(*this, objects_.size()));
    made = objects_.back().get();
  }
  // Sleeping outside the lock lets other threads record calls and count references during the
  // delay.
  std::this_thread::sleep_for(delay);
  // As in any factory, the new object's first reference is the query's.
  void* queried = nullptr;
  const HRESULT found = made->QueryInterface(riid, &queried);
  // A refused interface ends creation without writing `*object` and without any reference taken.
  if (FAILED(found)) return found;
  if (FAILED(failure)) {
    // With a scripted failure the object is still made and its only reference given back, so
    // `objects()` shows it with balanced counts.
    static_cast<IUnknown*>(queried)->Release();
    return failure;
  }
  *object = queried;
  return S_OK;
}

ULONG ScriptedServer::addRef(std::size_t object, Face face) {
  std::lock_guard lock(mutex_);
  // `at` throws for an index no object was made with.
  ObjectCounts& counts = counts_.at(object);
  ++counts.addRefs;
  ++(face == Face::Unknown ? counts.unknownReferences : counts.dispatchReferences);
  return static_cast<ULONG>(++counts.references);
}

ULONG ScriptedServer::release(std::size_t object, Face face) {
  std::lock_guard lock(mutex_);
  ObjectCounts& counts = counts_.at(object);
  ++counts.releases;
  --(face == Face::Unknown ? counts.unknownReferences : counts.dispatchReferences);
  // Marks an object whose total reached zero while one of its calls is held inside `invoke`.
  if (--counts.references == 0 && counts.callsHeld > 0) counts.releasedUnderACall = true;
  return static_cast<ULONG>(counts.references);
}

bool ScriptedServer::refusesDispatch() const {
  std::lock_guard lock(mutex_);
  return refuseDispatch_;
}

HRESULT ScriptedServer::lookUp(std::size_t object, REFIID riid, LPOLESTR* names, UINT count,
                               LCID locale, DISPID* ids) {
  // Null arrays are refused before anything is recorded.
  if (names == nullptr || ids == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  NameLookup lookup{object, riid, {}, locale, S_OK};
  for (UINT index = 0; index < count; ++index) {
    lookup.names.emplace_back(names[index]);
    const std::optional<ServerMember> member = memberNamed(lookup.names.back());
    // Each name is resolved on its own: known names still get their identifiers while any unknown
    // or lacking one gets DISPID_UNKNOWN and makes the whole lookup DISP_E_UNKNOWNNAME.
    if (member && !lacking_.contains(*member)) {
      ids[index] = dispIdOf(*member);
    } else {
      ids[index] = DISPID_UNKNOWN;
      lookup.result = DISP_E_UNKNOWNNAME;
    }
  }
  lookups_.push_back(lookup);
  return lookup.result;
}

namespace {

RecordedArgument recordArgument(const VARIANTARG& argument) {
  RecordedArgument recorded{OwnedVariant::copyOf(argument), {}};
  // `VariantCopy` of a by-reference VARIANT copies only the pointer, so the designated value is
  // copied separately as it stood at call time.
  if (argument.vt == (VT_BYREF | VT_VARIANT) && argument.pvarVal != nullptr) {
    recorded.referenced = OwnedVariant::copyOf(*argument.pvarVal);
  }
  return recorded;
}

std::optional<ServerMember> memberWithDispId(DISPID dispId) {
  for (std::size_t index = 0; index < kServerMemberCount; ++index) {
    const auto member = static_cast<ServerMember>(index);
    if (ScriptedServer::dispIdOf(member) == dispId) return member;
  }
  return std::nullopt;
}

void fillException(EXCEPINFO& record, const ExceptionTexts& texts, HRESULT result) {
  // Fresh BSTRs that the caller of Invoke owns; the record's other fields are left as the caller
  // set them.
  record.bstrSource = SysAllocStringLen(texts.source.data(), texts.source.size());
  record.bstrDescription = SysAllocStringLen(texts.description.data(), texts.description.size());
  record.bstrHelpFile = SysAllocStringLen(texts.helpFile.data(), texts.helpFile.size());
  record.scode = result;
}

// Arguments come last-first: the member's argument i is rgvarg[cArgs - 1 - i].
void changeReferenced(const DISPPARAMS* parameters, const ReferencedChange& change) {
  // Example: with cArgs 3, argument 0 is rgvarg[2]; an argument index of 3 or more designates
  // nothing and fails the test.
  const bool present =
      parameters != nullptr && parameters->rgvarg != nullptr && change.argument < parameters->cArgs;
  VARIANTARG* argument =
      present ? &parameters->rgvarg[parameters->cArgs - 1 - change.argument] : nullptr;
  if (argument == nullptr || argument->vt != (VT_BYREF | VT_VARIANT) ||
      argument->pvarVal == nullptr) {
    ADD_FAILURE() << "argument " << change.argument << " designates no VARIANT to change";
    return;
  }
  // The old value is cleared first so it does not leak when the copy overwrites it.
  VariantClear(argument->pvarVal);
  VariantCopy(argument->pvarVal, change.replacement.get());
}

}  // namespace

void ScriptedServer::holdCall(std::unique_lock<std::mutex>& lock, std::size_t object,
                              ServerMember member) {
  // Counted and announced before waiting, so `awaitHeldCalls` sees this call; `wait` releases the
  // mutex so that other calls, `finishHeldCalls` and `reset` can run meanwhile.
  ++heldCalls_;
  ++counts_.at(object).callsHeld;
  heldCallsChanged_.notify_all();
  heldCallsChanged_.wait(lock, [&] { return holding_.count(member) == 0; });
  --counts_.at(object).callsHeld;
  --heldCalls_;
}

HRESULT ScriptedServer::invoke(std::size_t object, DISPID dispId, REFIID riid, LCID locale,
                               WORD flags, DISPPARAMS* parameters, VARIANT* result,
                               EXCEPINFO* exception, UINT* argumentError) {
  RecordedCall call;
  call.object = object;
  call.dispId = dispId;
  call.member = memberWithDispId(dispId);
  call.riid = riid;
  call.locale = locale;
  call.flags = flags;
  call.resultNull = result == nullptr;
  call.exceptionGiven = exception != nullptr;
  call.argumentErrorGiven = argumentError != nullptr;
  if (parameters != nullptr) {
    call.argumentCount = parameters->cArgs;
    call.namedArgumentCount = parameters->cNamedArgs;
    call.argumentsNull = parameters->rgvarg == nullptr;
    call.namedArgumentsNull = parameters->rgdispidNamedArgs == nullptr;
    // Walks rgvarg from its end: with cArgs 2 it records rgvarg[1] then rgvarg[0], so
    // `arguments[0]` is the member's first argument; the deep copies are made before taking the
    // lock.
    for (UINT index = parameters->cArgs; index > 0 && parameters->rgvarg != nullptr; --index) {
      call.arguments.push_back(recordArgument(parameters->rgvarg[index - 1]));
    }
  }

  const std::optional<ServerMember> member = call.member;
  Answer reply;
  {
    std::unique_lock lock(mutex_);
    calls_.push_back(std::move(call));
    // An identifier the server never gave out is still recorded before the failure.
    if (!member) return DISP_E_MEMBERNOTFOUND;
    // The hold comes before the answer is read, so an answer scripted while the call waits is the
    // one it gives.
    if (holding_.count(*member) != 0) holdCall(lock, object, *member);
    if (auto scripted = answers_.find(*member); scripted != answers_.end()) {
      // Copied under the lock, so a `reset` or new `answer` during the rest of the call does not
      // change this reply; an unscripted member replies S_OK with no value.
      reply = scripted->second;
    }
  }
  for (const ReferencedChange& change : reply.changes) changeReferenced(parameters, change);
  // An empty scripted value leaves the caller's result untouched.
  if (result != nullptr && reply.value.type() != VT_EMPTY) VariantCopy(result, reply.value.get());
  if (exception != nullptr && reply.exception) {
    fillException(*exception, *reply.exception, reply.result);
  }
  return reply.result;
}

}  // namespace vardelon::testing
