// Windows: a new file gets a protected DACL that grants the user alone;
// an existing one is opened as itself (not through a reparse point, which
// is how Windows links) and checked on its handle.
#include "platform/private_file.h"

#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace automation {
namespace {

struct LocalMemory {
  void operator()(void* memory) const { LocalFree(memory); }
};

std::wstring wide(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(length, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
  return text;
}

std::string systemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text != nullptr ? text : "", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : message;
}

// The user this process runs as (a TOKEN_USER); empty when unknown.
std::vector<BYTE> processUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
  CloseHandle(token);
  return user;
}

PSID sidOf(std::vector<BYTE>& user) {
  return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// Whether `file`'s owner is the user this process runs as.
bool ownedByThisUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const std::unique_ptr<void, LocalMemory> heldDescriptor(descriptor);
  std::vector<BYTE> user = processUser();
  return !user.empty() && EqualSid(owner, sidOf(user));
}

// A protected access list (nothing inherited) that grants the user alone;
// null when it cannot be made.
PSECURITY_DESCRIPTOR userOnly() {
  std::vector<BYTE> user = processUser();
  wchar_t* sid = nullptr;
  if (user.empty() || !ConvertSidToStringSidW(sidOf(user), &sid)) return nullptr;
  const std::wstring text = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
  LocalFree(sid);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return nullptr;
  }
  return descriptor;
}

// Why an existing file is not to be written; empty when it may be.
std::string unsafeExisting(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return systemMessage(GetLastError());
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a link";
  if (GetFileType(file) != FILE_TYPE_DISK ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return "it is not a regular file";
  }
  if (!ownedByThisUser(file)) return "it belongs to another user";
  if (information.nNumberOfLinks != 1) return "it has more than one link";
  return "";
}

std::FILE* refuse(HANDLE file, std::string& refusal, std::string why) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  refusal = std::move(why);
  return nullptr;
}

}  // namespace

std::FILE* openPrivateFile(const std::string& path, PrivateFileUse use, std::string& refusal) {
  const bool append = use == PrivateFileUse::Append;
  const DWORD access = (append ? FILE_APPEND_DATA : GENERIC_WRITE) | READ_CONTROL |
                       FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  PSECURITY_DESCRIPTOR forUser = userOnly();
  if (forUser == nullptr) {
    return refuse(INVALID_HANDLE_VALUE, refusal, systemMessage(GetLastError()));
  }
  const std::unique_ptr<void, LocalMemory> heldDescriptor(forUser);
  SECURITY_ATTRIBUTES created{sizeof created, forUser, FALSE};
  const std::wstring name = wide(path);
  HANDLE file = INVALID_HANDLE_VALUE;
  // The name may appear or disappear between the two opens: once more then.
  for (int attempt = 0; attempt < 2 && file == INVALID_HANDLE_VALUE; ++attempt) {
    file = CreateFileW(name.c_str(), access, FILE_SHARE_READ, &created, CREATE_NEW, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_FILE_EXISTS) {
      return refuse(file, refusal, systemMessage(GetLastError()));
    }
    file =
        CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) continue;
      return refuse(file, refusal, systemMessage(GetLastError()));
    }
    if (std::string why = unsafeExisting(file); !why.empty()) {
      return refuse(file, refusal, std::move(why));
    }
    if (!append && !SetEndOfFile(file)) return refuse(file, refusal, systemMessage(GetLastError()));
  }
  if (file == INVALID_HANDLE_VALUE) {
    return refuse(file, refusal, "it keeps appearing and disappearing");
  }
  // Text mode, as fopen opens files on Windows: lines end in CR LF.
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_TEXT | (append ? _O_APPEND : 0));
  if (descriptor == -1) return refuse(file, refusal, "no file descriptor left");
  std::FILE* stream = _fdopen(descriptor, append ? "at" : "wt");
  if (stream == nullptr) _close(descriptor);  // and the handle with it
  if (stream == nullptr) refusal = "no stream left";
  return stream;
}

bool truncatePrivateFile(std::FILE* file, std::uintmax_t size) {
  return std::fflush(file) == 0 && _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

}  // namespace automation
