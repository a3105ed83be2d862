// The simulator as a JScript program sees it: "Vardelon.Application" started
// by COM as a local server, called through late binding, every member with
// literal arguments and with variables (which JScript passes by value).
//
//   cscript //nologo simulator.js <model file to write, open and reload>
//
// One line per check, "ok <what>" or "FAIL <what>: ...", and a last line
// "end | <n> checks, <m> failed"; the exit code is the number failed.
var checks = 0;
var failures = 0;

// A value as "<typeof> <text>".
function shown(value) {
  return typeof value + " " + String(value);
}

function check(what, actual, expected) {
  checks++;
  if (actual === expected) {
    WScript.Echo("ok " + what);
  } else {
    failures++;
    WScript.Echo("FAIL " + what + ": got [" + actual + "], expected [" + expected + "]");
  }
}

// The elements of a VT_ARRAY|VT_VARIANT result.
function elements(array) {
  return new VBArray(array).toArray();
}

// A VT_ARRAY|VT_VARIANT of the list's values, which JScript cannot make
// itself: a dictionary's items are one.
function variantArray(list) {
  var dictionary = new ActiveXObject("Scripting.Dictionary");
  for (var i = 0; i < list.length; i++) dictionary.Add(i, list[i]);
  return dictionary.Items();
}

// What the call raised, as "<number in hex> | <description>", or "no error".
function raised(call) {
  try {
    call();
  } catch (e) {
    return (e.number >>> 0).toString(16) + " | " + e.description;
  }
  return "no error";
}

var app = new ActiveXObject("Vardelon.Application");

// Reading the demo's values, with literals and with variables.
var instance = 1;
var name = "Speed";
check("Version", shown(app.Version), "string Vardelon Simulator 1.0");
check("GetVariableValueByName(1, \"Speed\")", shown(app.GetVariableValueByName(1, "Speed")), "number 12.5");
check("GetVariableValueByName(instance, name)", shown(app.GetVariableValueByName(instance, name)), "number 12.5");
check("Count", shown(app.GetVariableValueByName(1, "Count")), "number 42");
check("Label", shown(app.GetVariableValueByName(1, "Label")), "string Vardelon demo");
check("Enabled", shown(app.GetVariableValueByName(1, "Enabled")), "boolean true");
// Typed arrays (a matrix of doubles, the names' array of strings) are beyond
// JScript, which can only hold them and pass them on.
var grid;
check("Grid", raised(function () { grid = app.GetVariableValueByName(instance, "Grid"); }), "no error");
check("Grid passed back", raised(function () { app.SetVariableValueByName(9, "Grid", grid); }), "no error");
check("GetVariableNames(1)", raised(function () { app.GetVariableNames(1); }), "no error");
check("GetVariableNames(instance)", raised(function () { app.GetVariableNames(instance); }), "no error");
check("GetUVOVariableNames", raised(function () { app.GetUVOVariableNames(); }), "no error");
var values = elements(app.GetVariableValues(1, variantArray([0, 1, 99])));
check("GetVariableValues(1, [0, 1, 99])", values.length + ": " + shown(values[0]) + ", " + shown(values[1]) + ", " + shown(values[2]), "3: number 12.5, number 42, undefined undefined");
var numbers = variantArray([4, 2]);
values = elements(app.GetVariableValues(instance, numbers));
check("GetVariableValues(instance, numbers)", shown(values[0]) + ", " + shown(values[1]), "boolean true, string Vardelon demo");
name = "Solver";
check("GetUVOVariableValueByName(\"StepSize\")", shown(app.GetUVOVariableValueByName("StepSize")), "number 0.01");
check("GetUVOVariableValueByName(name)", shown(app.GetUVOVariableValueByName(name)), "string euler");
numbers = variantArray([2]);
check("GetUVOVariableValues(numbers)", shown(elements(app.GetUVOVariableValues(numbers))[0]), "string euler");

// Writing each scalar type JScript has: integers (VT_I4), other numbers
// (VT_R8), booleans and strings; literally and from variables.
var five = 5;
var written = [[70000, "number 70000"], [-2.25, "number -2.25"], [true, "boolean true"],
               ["Pump \"P1\"", "string Pump \"P1\""], ["", "string "]];
for (var i = 0; i < written.length; i++) {
  var value = written[i][0];
  var target = "v" + i;
  app.SetVariableValueByName(five, target, value);
  check("SetVariableValueByName(five, target, " + written[i][1] + ")", shown(app.GetVariableValueByName(5, target)), written[i][1]);
}
app.SetVariableValueByName(5, "Literal", 0.5);
check("SetVariableValueByName(5, \"Literal\", 0.5)", shown(app.GetVariableValueByName(5, "Literal")), "number 0.5");
app.SetVariableValueByName(5, "Literal", false);
check("SetVariableValueByName(5, \"Literal\", false)", shown(app.GetVariableValueByName(5, "Literal")), "boolean false");

// By number.
app.SetVariableValues(5, variantArray([0, 2]), variantArray([1, "one"]));
check("SetVariableValues", shown(app.GetVariableValueByName(5, "v0")) + ", " + shown(app.GetVariableValueByName(5, "v2")), "number 1, string one");

// Change notification, window commands.
app.SetVarChangeNotification(1, "Speed");
name = "Count";
app.SetVarChangeNotification(instance, name);
check("SetVarChangeNotification", app.GetUVOVariableValueByName("ChangeNotifications"), "1 Speed\n1 Count\n");
app.MaximizeMainWindow();
check("MaximizeMainWindow", app.GetUVOVariableValueByName("WindowState"), "maximized");
app.MinimizeMainWindow();
check("MinimizeMainWindow", app.GetUVOVariableValueByName("WindowState"), "minimized");
app.RestoreMainWindow();
check("RestoreMainWindow", app.GetUVOVariableValueByName("WindowState"), "normal");
app.Show();
check("Show", app.GetUVOVariableValueByName("Visible"), true);

// Execute, and what a script is told when the application refuses.
var script = "set 6 a 1";
app.Execute(script);
app.Execute("set 6 b \"two\"");
check("Execute", shown(app.GetVariableValueByName(6, "a")) + ", " + shown(app.GetVariableValueByName(6, "b")), "number 1, string two");
check("Execute with a fault", raised(function () { app.Execute("set 6 Ragged [[1, 2], [3]]"); }),
      "80070057 | line 1: the rows of a matrix must have the same length: row 2 has 1, row 1 has 2");
check("no such variable", raised(function () { app.GetVariableValueByName(1, "Nope"); }),
      "80020006 | instance 1 has no variable \"Nope\"");
check("no such engine variable", raised(function () { app.GetUVOVariableValueByName("Nope"); }),
      "80020006 | the engine has no variable \"Nope\"");
check("a number without a variable", raised(function () { app.SetVariableValues(1, variantArray([0, 77]), variantArray([1, 2])); }),
      "8002000b | instance 1 has no variable number 77");
check("lists of different lengths", raised(function () { app.SetVariableValues(1, variantArray([0, 1]), variantArray([1])); }),
      "80070057 | instance 1: 2 variable numbers and 1 value, and each number needs its value");
check("an empty name", raised(function () { app.SetVariableValueByName(1, "", 1); }),
      "80070057 | instance 1: the variable's name is empty");
check("Reload of an instance without a file", raised(function () { app.Reload(1); }),
      "80070057 | instance 1 was not loaded from a model file");
check("an argument of the wrong type", raised(function () { app.Reload("one"); }).substring(0, 8), "80020005");

// Open and Reload a model file that the script writes.
var path = WScript.Arguments.Item(0);
var files = new ActiveXObject("Scripting.FileSystemObject");
function writeModel(text) {
  var model = files.CreateTextFile(path, true);
  model.WriteLine(text);
  model.Close();
}
writeModel("var Mass double:1.5");
instance = app.Open(path);
check("Open(path)", shown(instance), "number 10");
check("the model's variable", shown(app.GetVariableValueByName(instance, "Mass")), "number 1.5");
writeModel("var Mass \"heavy\"");
app.Reload(instance);
check("Reload(instance)", shown(app.GetVariableValueByName(10, "Mass")), "string heavy");
writeModel("var Mass false");
app.Reload(10);
check("Reload(10)", shown(app.GetVariableValueByName(10, "Mass")), "boolean false");

// Quit ends the application: a call after it fails.
app.Quit();
check("a call after Quit fails", raised(function () { return app.Version; }) != "no error", true);
app = null;

WScript.Echo("end | " + checks + " checks, " + failures + " failed");
WScript.Quit(failures);
