/*
 * Carries out the simulated application's commands and keeps its state. Execute, Open and Reload
 * parse the whole text before changing any variable, then end in succeed or fail; both set
 * lastFailure_ and the engine's LastError, while refuse sets only lastFailure_. Open and Reload
 * share readModel and load, and modelFiles_ keeps each opened instance's file so that Reload can
 * read it again. setWindowState, show and requestChangeNotification each copy the state into
 * engine variables through publishState.
 */
#include "application/application.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "language/model_file.h"
#include "language/script.h"
#include "value/ole_text.h"

namespace vardelon::simulator {

namespace {

// What a newcomer finds after connecting: one value of each kind in
// instance 1, and a few engine-level variables.
constexpr std::string_view kDemoScript = R"(# The simulator's demo variables
set 1 Speed 12.5
set 1 Count 42
set 1 Label "Vardelon demo"
set 1 Grid [[1, 2, 3], [4, 5, 6]]
set 1 Enabled true
uvo Time 0.0
uvo StepSize 0.01
uvo Solver "euler"
)";

// Builds the VT_BOOL value for the Visible variable; automation's true is VARIANT_TRUE, not 1.
Value boolean(bool flag) {
  VARIANT variant;
  VariantInit(&variant);
  V_VT(&variant) = VT_BOOL;
  V_BOOL(&variant) = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return Value::adopt(variant);
}

// The normal case breaks out of the switch, so it ends at the final return, as any value outside
// the three enumerators would.
OleStringView windowStateName(WindowState state) {
  switch (state) {
    case WindowState::maximized:
      return OLESTR("maximized");
    case WindowState::minimized:
      return OLESTR("minimized");
    case WindowState::normal:
      break;
  }
  return OLESTR("normal");
}

// The shared empty table that the const instance() returns for a number never written, so a read
// adds no entry to instances_.
const VariableTable kNoVariables;

}  // namespace

// The demo script runs first, so its engine variables come first in the engine's order. Its
// success then writes LastError, and publishState adds WindowState, Visible and
// ChangeNotifications after it.
Application::Application() {
  execute(kDemoScript);
  publishState();
}

HRESULT Application::execute(std::string_view text) {
  Script script = parseScript(text, ScriptKind::statements);
  if (!script.error.empty()) return fail(E_INVALIDARG, script.error);
  apply(script.commands);
  return succeed();
}

HRESULT Application::readModel(const std::filesystem::path& file, std::vector<Command>* commands) {
  std::string text;
  std::string error;
  const HRESULT read = readModelFile(file, &text, &error);
  if (FAILED(read)) return fail(read, error);
  Script script = parseScript(text, ScriptKind::model);
  if (script.faultAtFirstStatement) {
    // Any file can be named; one that is not a model must not have its text
    // quoted back to the client.
    return fail(E_INVALIDARG, displayName(file) + " is not a model file (line " +
                                  std::to_string(script.faultLine) + " is not a statement)");
  }
  if (!script.error.empty()) return fail(E_INVALIDARG, displayName(file) + ": " + script.error);
  *commands = std::move(script.commands);
  return S_OK;
}

// Each command's value is moved out, so the vector is spent after this call. Model defaults to 0
// for execute, whose parser refuses var lines.
void Application::apply(std::vector<Command>& commands, LONG model) {
  for (Command& command : commands) {
    switch (command.target) {
      case Command::Target::instance:
        instance(command.instance).set(command.name, std::move(command.value));
        break;
      case Command::Target::engine:
        engine_.set(command.name, std::move(command.value));
        break;
      case Command::Target::model:
        instance(model).set(command.name, std::move(command.value));
        break;
    }
  }
}

void Application::load(LONG number, std::vector<Command>& commands) {
  // Replacing the table, rather than setting over it, drops variables the file no longer has.
  // Callers run this only after readModel succeeded, so a file that fails leaves the instance as
  // it was.
  instances_[number] = VariableTable();
  apply(commands, number);
}

HRESULT Application::open(const std::filesystem::path& file, LONG* instance) {
  std::vector<Command> commands;
  const HRESULT hr = readModel(file, &commands);
  if (FAILED(hr)) return hr;
  // The map is ordered, so its last key is the highest number, and the check below keeps highest +
  // 1 from overflowing. For example, no instances gives 1, instances 1 and 3 give 4, and only
  // instance -5 gives max(-4, 1) = 1.
  const LONG highest = instances_.empty() ? 0 : instances_.rbegin()->first;
  if (highest == std::numeric_limits<LONG>::max()) {
    return fail(E_INVALIDARG, "instance " + std::to_string(highest) +
                                  " is in use, and a new instance needs a higher number");
  }
  const LONG number = std::max<LONG>(highest + 1, 1);
  load(number, commands);
  modelFiles_[number] = file;
  *instance = number;
  return succeed();
}

HRESULT Application::reload(LONG number) {
  auto model = modelFiles_.find(number);
  if (model == modelFiles_.end()) {
    return fail(E_INVALIDARG,
                "instance " + std::to_string(number) + " was not loaded from a model file");
  }
  std::vector<Command> commands;
  const HRESULT hr = readModel(model->second, &commands);
  if (FAILED(hr)) return hr;
  load(number, commands);
  return succeed();
}

HRESULT Application::fail(HRESULT code, std::string description) {
  setLastError(description);
  lastFailure_ = {code, std::move(description)};
  return DISP_E_EXCEPTION;
}

HRESULT Application::refuse(HRESULT code, std::string description) {
  lastFailure_ = {code, std::move(description)};
  return DISP_E_EXCEPTION;
}

HRESULT Application::succeed() {
  setLastError("");
  lastFailure_ = {};
  return S_OK;
}

void Application::setWindowState(WindowState state) {
  windowState_ = state;
  publishState();
}

void Application::show() {
  visible_ = true;
  publishState();
}

const VariableTable& Application::instance(LONG number) const {
  auto found = instances_.find(number);
  return found == instances_.end() ? kNoVariables : found->second;
}

void Application::requestChangeNotification(LONG instance, OleStringView name) {
  notifications_.push_back({instance, OleString(name)});
  publishState();
}

void Application::publishState() {
  engine_.set(OLESTR("WindowState"), Value::text(windowStateName(windowState_)));
  engine_.set(OLESTR("Visible"), boolean(visible_));
  OleString requests;
  for (const ChangeNotification& request : notifications_) {
    // Each request adds one line and duplicates are kept, so requests (1, Speed) then (2, Count)
    // give "1 Speed\n2 Count\n".
    requests +=
        toOleString(std::to_string(request.instance)) + OLESTR(" ") + request.name + OLESTR("\n");
  }
  engine_.set(OLESTR("ChangeNotifications"), Value::text(requests));
}

void Application::setLastError(std::string_view error) {
  engine_.set(OLESTR("LastError"), Value::text(toOleString(error)));
}

}  // namespace vardelon::simulator
