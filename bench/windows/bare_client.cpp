#include "bare_client.h"

namespace vardelon::wine {

bool BareClient::open() {
  CLSID serverClass;
  if (FAILED(CLSIDFromProgID(L"Vardelon.Application", &serverClass))) return false;
  void* created = nullptr;
  if (FAILED(CoCreateInstance(serverClass, nullptr, CLSCTX_SERVER, IID_IDispatch, &created))) {
    return false;
  }
  server_.reset(static_cast<IDispatch*>(created));
  return true;
}

DISPID BareClient::member(const wchar_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(server_.get()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    return DISPID_UNKNOWN;
  }
  return id;
}

HRESULT BareClient::invoke(DISPID member, std::span<VARIANTARG> lastFirst, VARIANT* result,
                           WORD flags) {
  DISPPARAMS parameters{lastFirst.data(), nullptr, static_cast<UINT>(lastFirst.size()), 0};
  return server_.get()->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result,
                               nullptr, nullptr);
}

}  // namespace vardelon::wine
