// The 18 automation members the library calls, in the order connect
// resolves them, and the one table of what each call needs: the member's
// name, how it is invoked, how many arguments it takes, and what its Java
// method reports when it fails.
#pragma once

#include <cstddef>
#include <string>

#include "platform/automation.h"

namespace vardelon {

enum class ServerMember : int {
  Execute,
  Open,
  Reload,
  MaximizeMainWindow,
  MinimizeMainWindow,
  RestoreMainWindow,
  Show,
  Quit,
  Version,
  GetVariableNames,
  GetVariableValueByName,
  GetVariableValues,
  SetVariableValueByName,
  SetVariableValues,
  SetVarChangeNotification,
  GetUVOVariableNames,
  GetUVOVariableValues,
  GetUVOVariableValueByName,
};

inline constexpr std::size_t kServerMemberCount = 18;

// The locale of every name look-up and every call.
inline constexpr LCID kServerLocale = 0x400;

struct MemberRow {
  const OLECHAR* name;     // as GetIDsOfNames takes it
  const char* javaMethod;  // the native method that calls it
  unsigned argumentCount;
  WORD invokeKind;          // DISPATCH_METHOD, or DISPATCH_PROPERTYGET
  bool saysNotConnected;    // writes "Not connected to Vardelon" without a connection
  bool reportsInvokeError;  // writes "Invoke error 0x%x" when the call fails
};

const MemberRow& memberRow(ServerMember member);

// The member's name as GetIDsOfNames takes it.
LPOLESTR serverMemberName(ServerMember member);

// Appends a member's name, ASCII as all of them are, to a line of text.
void appendMemberName(std::string& line, const OLECHAR* name);

}  // namespace vardelon
