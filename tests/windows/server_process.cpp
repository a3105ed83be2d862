/*
 * Finds the simulator's server processes by executable name in a Toolhelp snapshot, kills one by
 * id and waits for it, and polls until none remains.
 */
#include "server_process.h"

#include <tlhelp32.h>

#include <cwchar>

namespace vardelon::wine {

std::vector<DWORD> serverProcesses() {
  std::vector<DWORD> ids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  // Process32FirstW needs dwSize set to the structure's size.
  entry.dwSize = sizeof entry;
  for (BOOL found = Process32FirstW(snapshot, &entry); found;
       found = Process32NextW(snapshot, &entry)) {
    // The name comparison ignores case, and every match is kept, so a count above one shows extra
    // servers.
    if (_wcsicmp(entry.szExeFile, L"vardelon_simulator.exe") == 0) {
      ids.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return ids;
}

bool terminateProcess(DWORD id) {
  const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return false;
  // The wait ends when the process has gone; the limit only stops a hang.
  constexpr DWORD kWaitMilliseconds = 120000;
  // When TerminateProcess fails there is no wait.
  const bool ended = TerminateProcess(process, 1) &&
                     WaitForSingleObject(process, kWaitMilliseconds) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

bool waitUntilNoServerProcess(DWORD milliseconds) {
  constexpr DWORD kPollMilliseconds = 50;
  // The loop polls every 50 ms: a limit of 120000 gives up after 2400 sleeps, not counting
  // snapshot time. A failed snapshot counts as no process.
  for (DWORD waited = 0; !serverProcesses().empty(); waited += kPollMilliseconds) {
    if (waited >= milliseconds) return false;
    Sleep(kPollMilliseconds);
  }
  return true;
}

}  // namespace vardelon::wine
