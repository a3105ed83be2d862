#include "link/server_member.h"

#include <iterator>

namespace vardelon {
namespace {

constexpr WORD M = DISPATCH_METHOD;
constexpr WORD G = DISPATCH_PROPERTYGET;

// In ServerMember order: the order connect resolves them in.
constexpr MemberRow kMembers[] = {
    // name, Java method, kind, arguments, says "Not connected", reports "Invoke error"
    {OLESTR("Execute"), "execute", M, 1, false, true},
    {OLESTR("Open"), "open", M, 1, false, true},
    {OLESTR("Reload"), "reload", M, 1, false, true},
    {OLESTR("MaximizeMainWindow"), "maximize", M, 0, false, false},
    {OLESTR("MinimizeMainWindow"), "minimize", M, 0, false, false},
    {OLESTR("RestoreMainWindow"), "restoreSize", M, 0, false, false},
    {OLESTR("Show"), "show", M, 0, false, false},
    {OLESTR("Quit"), "quit", M, 0, false, false},
    {OLESTR("Version"), "version", G, 0, false, true},
    {OLESTR("GetVariableNames"), "variableNames", M, 1, false, false},
    {OLESTR("GetVariableValueByName"), "variableValue", M, 2, true, true},
    // The readers by number report each element that cannot be read instead.
    {OLESTR("GetVariableValues"), "variableValues", M, 2, true, false},
    {OLESTR("SetVariableValueByName"), "setVariableValue", M, 3, true, false},
    {OLESTR("SetVariableValues"), "setVariableValues", M, 3, true, true},
    {OLESTR("SetVarChangeNotification"), "setVariableChangeNotification", M, 2, true, true},
    {OLESTR("GetUVOVariableNames"), "uvoVariableNames", M, 0, false, false},
    {OLESTR("GetUVOVariableValues"), "uvoVariableValues", M, 1, true, false},
    {OLESTR("GetUVOVariableValueByName"), "uvoVariableValue", M, 1, true, true},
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

}  // namespace vardelon
