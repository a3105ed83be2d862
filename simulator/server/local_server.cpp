// vardelon_simulator.exe: the simulator as a local server, in a process of
// its own, as the application is. COM starts it ("-Embedding") when a client
// asks for "Vardelon.Application" registered under LocalServer32; it offers
// its class object to every client and ends once it has served one and no
// client holds any of its objects, or, as the application does, once a
// client has called "Quit": objects still held then fail as a server that
// has gone does. (Under Wine a client's Global Interface Table keeps a
// reference that it cannot give back, so only "Quit" ends the process there.)
#include "platform/automation.h"
#include "server/class_factory.h"

namespace {

using vardelon::simulator::inUse;

// The server objects release themselves from the clients' threads without
// telling anyone, so the main thread looks at the class object's counts now
// and then.
template <typename Condition>
void waitUntil(Condition condition) {
  constexpr DWORD kPollMilliseconds = 50;
  while (!condition()) Sleep(kPollMilliseconds);
}

}  // namespace

int main() {
  // Calls from clients arrive on COM's own threads of the multithreaded
  // apartment; the simulator locks its application for each.
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  CLSID simulator{};
  vardelon::simulator::ClassFactory& factory = vardelon::simulator::classObject();
  DWORD registration = 0;
  // VARDELON_SIMULATOR_CLSID comes from the build, which writes the same
  // identifier into the registration file.
  HRESULT hr = CLSIDFromString(OLESTR("") VARDELON_SIMULATOR_CLSID, &simulator);
  if (SUCCEEDED(hr)) {
    hr = CoRegisterClassObject(simulator, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                               &registration);
  }
  if (SUCCEEDED(hr)) {
    waitUntil([&] { return factory.served() && (!inUse() || factory.quit()); });
    CoRevokeClassObject(registration);
    // A client that came in just before the revocation is still served,
    // unless it was the one that quit.
    waitUntil([&] { return !inUse() || factory.quit(); });
  }
  // The process ends without CoUninitialize, as an application that quits
  // may: its release of the apartment's stubs waits for every call in
  // progress to complete, and under Wine a call whose client went away in
  // the middle never does, so the process would never end. Ending it
  // releases everything the apartment holds.
  return SUCCEEDED(hr) ? 0 : 1;
}
