// registry_probe: activates "Test.Server" as whoever runs it, and prints
// "<CLSIDFromProgID> <CoCreateInstance>" as two HRESULTs. For
// registry_stranger_test.sh, which runs it as one user among files that
// another has planted.
#include <cstdio>

#include "platform/automation.h"

int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 2;
  CLSID clsid{};
  const HRESULT lookup = CLSIDFromProgID(u"Test.Server", &clsid);
  IUnknown* object = nullptr;
  const HRESULT creation = SUCCEEDED(lookup)
                               ? CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IUnknown, reinterpret_cast<void**>(&object))
                               : lookup;
  if (object != nullptr) object->Release();
  std::printf("0x%08x 0x%08x\n", static_cast<unsigned>(lookup), static_cast<unsigned>(creation));
  CoUninitialize();
  return 0;
}
