/*
 * Holds one IDispatch reference in server_, filled by open() or openShared(); member() and
 * invoke() call through it, so one of those must have succeeded first. share() and openShared()
 * hand that object between threads through the standard Global Interface Table, which each of them
 * creates afresh.
 */
#include "bare_client.h"

namespace vardelon::wine {

bool BareClient::open() {
  CLSID serverClass;
  if (FAILED(CLSIDFromProgID(L"Vardelon.Application", &serverClass))) return false;
  void* created = nullptr;
  if (FAILED(CoCreateInstance(serverClass, nullptr, CLSCTX_SERVER, IID_IDispatch, &created))) {
    return false;
  }
  // server_ takes the reference CoCreateInstance returned; on failure it is left as it was.
  server_.reset(static_cast<IDispatch*>(created));
  return true;
}

namespace {

com_ptr<IGlobalInterfaceTable> interfaceTable() {
  com_ptr<IGlobalInterfaceTable> table;
  CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                   IID_IGlobalInterfaceTable, reinterpret_cast<void**>(table.put()));
  return table;
}

}  // namespace

DWORD BareClient::share() {
  const com_ptr<IGlobalInterfaceTable> table = interfaceTable();
  DWORD cookie = 0;
  if (!table ||
      FAILED(table.get()->RegisterInterfaceInGlobal(server_.get(), IID_IDispatch, &cookie))) {
    return 0;
  }
  return cookie;
}

bool BareClient::openShared(DWORD cookie) {
  const com_ptr<IGlobalInterfaceTable> table = interfaceTable();
  return table && SUCCEEDED(table.get()->GetInterfaceFromGlobal(
                      cookie, IID_IDispatch, reinterpret_cast<void**>(server_.put())));
}

DISPID BareClient::member(const wchar_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  // A failed lookup yields DISPID_UNKNOWN, which invoke() would pass on unchanged.
  if (FAILED(server_.get()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    return DISPID_UNKNOWN;
  }
  return id;
}

HRESULT BareClient::invoke(DISPID member, std::span<VARIANTARG> lastFirst, VARIANT* result,
                           WORD flags) {
  // No named arguments, so every entry is positional: for SetVariableValueByName(instance, name,
  // value) the span holds {value, name, instance}.
  DISPPARAMS parameters{lastFirst.data(), nullptr, static_cast<UINT>(lastFirst.size()), 0};
  return server_.get()->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result,
                               nullptr, nullptr);
}

}  // namespace vardelon::wine
