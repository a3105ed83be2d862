/*
 * Keeps one Global Interface Table entry for the server's IDispatch. registerDispatch stores the
 * table only when registration succeeds. take asks the table for a pointer in the calling
 * apartment. The destructor revokes the entry.
 */
#include "link/shared_dispatch.h"

#include <utility>

namespace vardelon {

SharedDispatch::SharedDispatch(SharedDispatch&& other) noexcept
    : table_(std::move(other.table_)), cookie_(std::exchange(other.cookie_, 0)) {}

SharedDispatch::~SharedDispatch() {
  // A moved-from object has no table, so only one owner revokes the cookie.
  if (table_) table_.get()->RevokeInterfaceFromGlobal(cookie_);
}

HRESULT SharedDispatch::registerDispatch(IDispatch* dispatch) {
  com_ptr<IGlobalInterfaceTable> table;
  HRESULT result =
      CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IGlobalInterfaceTable, reinterpret_cast<void**>(table.put()));
  if (SUCCEEDED(result))
    result = table.get()->RegisterInterfaceInGlobal(dispatch, IID_IDispatch, &cookie_);
  if (SUCCEEDED(result)) table_ = std::move(table);
  return result;
}

HRESULT SharedDispatch::take(com_ptr<IDispatch>& taken) const {
  if (!table_) return E_UNEXPECTED;
  return table_.get()->GetInterfaceFromGlobal(cookie_, IID_IDispatch,
                                              reinterpret_cast<void**>(taken.put()));
}

}  // namespace vardelon
