/*
 * Each member's function reads its arguments through Arguments, acts on the Application and writes
 * any result with the put helpers. Running the steps through `all` means the first failing step's
 * HRESULT is answered, and no later step runs, so a bad argument leaves the application unchanged.
 * kMembers pairs each function with its name, DISPID, invoke kind and argument count. The two
 * findMember overloads search it by ASCII case-insensitive name or by DISPID.
 */
#include "server/dispatch_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "language/model_file.h"
#include "server/results.h"
#include "value/ole_text.h"

namespace vardelon::simulator {

namespace {

// Members read their arguments in order and stop at the first that does not
// fit; `all` runs the readers until one fails.
template <typename... Reads>
HRESULT all(Reads... reads) {
  HRESULT hr = S_OK;
  ((SUCCEEDED(hr) ? void(hr = reads()) : void()), ...);
  return hr;
}

// What a refusal about the application's data says.
std::string instanceName(LONG instance) {
  // For 3 this gives "instance 3", which begins the refusal messages.
  return "instance " + std::to_string(instance);
}

std::string quoted(OleStringView name) {
  std::string text(1, '"');
  text += toUtf8(name);
  text += '"';
  return text;
}

std::string counted(std::size_t count, std::string_view what) {
  // The plural s is added for every count but 1: counted(1, "value") gives "1 value", counted(0,
  // "value") gives "0 values".
  return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

// The value of variable `name` of `table`, which `owner` names.
HRESULT putVariable(Application& application, const VariableTable& table, std::string_view owner,
                    OleStringView name, VARIANT* result) {
  const Value* value = table.find(name);
  // An unknown name answers DISP_E_UNKNOWNNAME, for example: instance 2 has no variable "Speed".
  if (value == nullptr) {
    return application.refuse(DISP_E_UNKNOWNNAME,
                              std::string(owner) + " has no variable " + quoted(name));
  }
  return putValue(*value, result);
}

HRESULT execute(Application& application, const Arguments& arguments, VARIANT*) {
  OleString script;
  return all([&] { return arguments.text(0, &script); },
             [&] { return application.execute(toUtf8(script)); });
}

HRESULT open(Application& application, const Arguments& arguments, VARIANT* result) {
  OleString file;
  LONG instance = 0;
  return all([&] { return arguments.text(0, &file); },
             [&] { return application.open(filePath(file), &instance); },
             [&] { return putInteger(instance, result); });
}

HRESULT reload(Application& application, const Arguments& arguments, VARIANT*) {
  LONG instance = 0;
  return all([&] { return arguments.integer(0, &instance); },
             [&] { return application.reload(instance); });
}

template <WindowState state>
HRESULT setWindowState(Application& application, const Arguments&, VARIANT*) {
  // One template serves three table entries, one per WindowState.
  application.setWindowState(state);
  return S_OK;
}

HRESULT show(Application& application, const Arguments&, VARIANT*) {
  application.show();
  return S_OK;
}

HRESULT quit(Application& application, const Arguments&, VARIANT*) {
  application.quit();
  return S_OK;
}

HRESULT version(Application&, const Arguments&, VARIANT* result) {
  return putText(Application::version(), result);
}

HRESULT getVariableNames(Application& application, const Arguments& arguments, VARIANT* result) {
  LONG instance = 0;
  // std::as_const selects the const overload of instance() for reads; the setters below use the
  // non-const overload.
  return all([&] { return arguments.integer(0, &instance); },
             [&] { return putNames(std::as_const(application).instance(instance), result); });
}

HRESULT getVariableValueByName(Application& application, const Arguments& arguments,
                               VARIANT* result) {
  LONG instance = 0;
  OleString name;
  return all([&] { return arguments.integer(0, &instance); },
             [&] { return arguments.text(1, &name); },
             [&] {
               return putVariable(application, std::as_const(application).instance(instance),
                                  instanceName(instance), name, result);
             });
}

HRESULT getVariableValues(Application& application, const Arguments& arguments, VARIANT* result) {
  LONG instance = 0;
  std::vector<LONG> numbers;
  return all(
      [&] { return arguments.integer(0, &instance); },
      [&] { return arguments.numbers(1, &numbers); },
      [&] { return putValues(std::as_const(application).instance(instance), numbers, result); });
}

HRESULT setVariableValueByName(Application& application, const Arguments& arguments, VARIANT*) {
  LONG instance = 0;
  OleString name;
  Value value;
  return all(
      [&] { return arguments.integer(0, &instance); }, [&] { return arguments.text(1, &name); },
      [&] { return arguments.storable(2, &value); },
      [&] {
        // This check comes after all three reads, so a type mismatch is reported before an empty
        // name.
        return name.empty() ? application.refuse(E_INVALIDARG, instanceName(instance) +
                                                                   ": the variable's name is empty")
                            : S_OK;
      },
      [&] {
        // The value is moved into the table; the step itself always answers S_OK.
        application.instance(instance).set(name, std::move(value));
        return S_OK;
      });
}

// All or nothing: both lists must be as long as each other and every number
// must name an existing variable before any value changes.
HRESULT setVariableValues(Application& application, const Arguments& arguments, VARIANT*) {
  LONG instance = 0;
  std::vector<LONG> numbers;
  std::vector<Value> values;
  // With 3 numbers and 2 values this refuses with "instance 1: 3 variable numbers and 2 values,
  // and each number needs its value".
  auto sameLength = [&] {
    if (numbers.size() == values.size()) return S_OK;
    return application.refuse(E_INVALIDARG, instanceName(instance) + ": " +
                                                counted(numbers.size(), "variable number") +
                                                " and " + counted(values.size(), "value") +
                                                ", and each number needs its value");
  };
  // Every number is checked before store runs, and the first unknown one in list order is the one
  // reported.
  auto known = [&] {
    const VariableTable& table = std::as_const(application).instance(instance);
    auto unknown = std::find_if(numbers.begin(), numbers.end(),
                                [&](LONG number) { return table.find(number) == nullptr; });
    if (unknown == numbers.end()) return S_OK;
    return application.refuse(DISP_E_BADINDEX, instanceName(instance) + " has no variable number " +
                                                   std::to_string(*unknown));
  };
  auto store = [&] {
    HRESULT hr = S_OK;
    for (std::size_t i = 0; SUCCEEDED(hr) && i < numbers.size(); ++i) {
      // Each value goes to the variable its number names, and the loop stops at the first set that
      // fails, answering its HRESULT.
      hr = application.instance(instance).set(numbers[i], values[i].get());
    }
    return hr;
  };
  return all([&] { return arguments.integer(0, &instance); },
             [&] { return arguments.numbers(1, &numbers); },
             [&] { return arguments.values(2, &values); }, sameLength, known, store);
}

HRESULT setVarChangeNotification(Application& application, const Arguments& arguments, VARIANT*) {
  LONG instance = 0;
  OleString name;
  return all([&] { return arguments.integer(0, &instance); },
             [&] { return arguments.text(1, &name); },
             [&] {
               // No check of the instance or the name is made here; once both are read the answer
               // is S_OK.
               application.requestChangeNotification(instance, name);
               return S_OK;
             });
}

HRESULT getUvoVariableNames(Application& application, const Arguments&, VARIANT* result) {
  // No arguments are read, since the table gives this member none to read.
  return putNames(application.engine(), result);
}

HRESULT getUvoVariableValues(Application& application, const Arguments& arguments,
                             VARIANT* result) {
  std::vector<LONG> numbers;
  return all([&] { return arguments.numbers(0, &numbers); },
             [&] { return putValues(application.engine(), numbers, result); });
}

HRESULT getUvoVariableValueByName(Application& application, const Arguments& arguments,
                                  VARIANT* result) {
  OleString name;
  return all(
      [&] { return arguments.text(0, &name); },
      [&] { return putVariable(application, application.engine(), "the engine", name, result); });
}

// The identifiers follow table order from 1001, so "Quit" is 1008 and "GetUVOVariableValueByName"
// is 1018.
constexpr DISPID kFirstId = 1001;
constexpr WORD M = DISPATCH_METHOD;
constexpr WORD G = DISPATCH_PROPERTYGET;

constexpr std::array<Member, 18> kMembers{{
    {OLESTR("Execute"), kFirstId + 0, M, 1, execute},
    {OLESTR("Open"), kFirstId + 1, M, 1, open},
    {OLESTR("Reload"), kFirstId + 2, M, 1, reload},
    {OLESTR("MaximizeMainWindow"), kFirstId + 3, M, 0, setWindowState<WindowState::maximized>},
    {OLESTR("MinimizeMainWindow"), kFirstId + 4, M, 0, setWindowState<WindowState::minimized>},
    {OLESTR("RestoreMainWindow"), kFirstId + 5, M, 0, setWindowState<WindowState::normal>},
    {OLESTR("Show"), kFirstId + 6, M, 0, show},
    {OLESTR("Quit"), kFirstId + 7, M, 0, quit},
    {OLESTR("Version"), kFirstId + 8, G, 0, version},
    {OLESTR("GetVariableNames"), kFirstId + 9, M, 1, getVariableNames},
    {OLESTR("GetVariableValueByName"), kFirstId + 10, M, 2, getVariableValueByName},
    {OLESTR("GetVariableValues"), kFirstId + 11, M, 2, getVariableValues},
    {OLESTR("SetVariableValueByName"), kFirstId + 12, M, 3, setVariableValueByName},
    {OLESTR("SetVariableValues"), kFirstId + 13, M, 3, setVariableValues},
    {OLESTR("SetVarChangeNotification"), kFirstId + 14, M, 2, setVarChangeNotification},
    {OLESTR("GetUVOVariableNames"), kFirstId + 15, M, 0, getUvoVariableNames},
    {OLESTR("GetUVOVariableValues"), kFirstId + 16, M, 1, getUvoVariableValues},
    {OLESTR("GetUVOVariableValueByName"), kFirstId + 17, M, 1, getUvoVariableValueByName},
}};

// Only ASCII A to Z are folded; every other character must match exactly.
OLECHAR foldCase(OLECHAR c) {
  return c >= 'A' && c <= 'Z' ? static_cast<OLECHAR>(c - 'A' + 'a') : c;
}

bool sameName(OleStringView a, OleStringView b) {
  // The four-iterator std::equal also requires equal lengths, so "quit" matches "Quit" but "Open"
  // does not match "OpenX".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](OLECHAR x, OLECHAR y) { return foldCase(x) == foldCase(y); });
}

}  // namespace

std::span<const Member> serverMembers() {
  // The span views a static array, so it stays valid for the life of the program.
  return kMembers;
}

const Member* findMember(OleStringView name) {
  // Both lookups scan the 18 entries in order and answer the first match.
  auto found = std::find_if(kMembers.begin(), kMembers.end(),
                            [name](const Member& member) { return sameName(member.name, name); });
  return found == kMembers.end() ? nullptr : &*found;
}

const Member* findMember(DISPID id) {
  auto found = std::find_if(kMembers.begin(), kMembers.end(),
                            [id](const Member& member) { return member.id == id; });
  return found == kMembers.end() ? nullptr : &*found;
}

}  // namespace vardelon::simulator
