#include "link/server_member.h"

#include <iterator>

namespace vardelon {
namespace {

constexpr WORD M = DISPATCH_METHOD;
constexpr WORD G = DISPATCH_PROPERTYGET;

// In ServerMember order: the order connect resolves them in.
constexpr MemberRow kMembers[] = {
    // name, Java method, arguments, kind, says "Not connected", reports "Invoke error"
    {OLESTR("Execute"), "execute", 1, M, false, true},
    {OLESTR("Open"), "open", 1, M, false, true},
    {OLESTR("Reload"), "reload", 1, M, false, true},
    {OLESTR("MaximizeMainWindow"), "maximize", 0, M, false, false},
    {OLESTR("MinimizeMainWindow"), "minimize", 0, M, false, false},
    {OLESTR("RestoreMainWindow"), "restoreSize", 0, M, false, false},
    {OLESTR("Show"), "show", 0, M, false, false},
    {OLESTR("Quit"), "quit", 0, M, false, false},
    {OLESTR("Version"), "version", 0, G, false, true},
    {OLESTR("GetVariableNames"), "variableNames", 1, M, false, false},
    {OLESTR("GetVariableValueByName"), "variableValue", 2, M, true, true},
    // The readers by number report each element that cannot be read instead.
    {OLESTR("GetVariableValues"), "variableValues", 2, M, true, false},
    {OLESTR("SetVariableValueByName"), "setVariableValue", 3, M, true, false},
    {OLESTR("SetVariableValues"), "setVariableValues", 3, M, true, true},
    {OLESTR("SetVarChangeNotification"), "setVariableChangeNotification", 2, M, true, true},
    {OLESTR("GetUVOVariableNames"), "uvoVariableNames", 0, M, false, false},
    {OLESTR("GetUVOVariableValues"), "uvoVariableValues", 1, M, true, false},
    {OLESTR("GetUVOVariableValueByName"), "uvoVariableValue", 1, M, true, true},
};
static_assert(std::size(kMembers) == kServerMemberCount);
static_assert(static_cast<std::size_t>(ServerMember::GetUVOVariableValueByName) + 1 ==
              kServerMemberCount);

}  // namespace

const MemberRow& memberRow(ServerMember member) {
  return kMembers[static_cast<std::size_t>(member)];
}

LPOLESTR serverMemberName(ServerMember member) {
  // GetIDsOfNames takes the names as non-const but only reads them.
  return const_cast<LPOLESTR>(memberRow(member).name);
}

void appendMemberName(std::string& line, const OLECHAR* name) {
  for (; *name != 0; ++name) line += static_cast<char>(*name);
}

}  // namespace vardelon
