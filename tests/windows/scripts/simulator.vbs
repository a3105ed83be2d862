' The simulator as a VBScript program sees it: "Vardelon.Application" started
' by COM as a local server, called through late binding, every member with
' literal arguments and with variables (which VBScript passes by reference).
'
'   cscript //nologo simulator.vbs <model file to write, open and reload>
'
' One line per check, "ok <what>" or "FAIL <what>: ...", and a last line
' "end | <n> checks, <m> failed"; the exit code is the number failed.
Option Explicit

Dim app, checks, failures
checks = 0
failures = 0

' A value as "<type name> <text>", arrays as "array <VarType>".
Function Shown(value)
  If IsArray(value) Then
    Shown = "array " & VarType(value)
  ElseIf IsNull(value) Then
    Shown = "Null"
  Else
    Shown = TypeName(value) & " " & CStr(value)
  End If
End Function

Sub Check(what, actual, expected)
  checks = checks + 1
  If actual = expected Then
    WScript.Echo "ok " & what
  Else
    failures = failures + 1
    WScript.Echo "FAIL " & what & ": got [" & actual & "], expected [" & expected & "]"
  End If
End Sub

' The error the last call raised, as "<number in hex> | <source> | <description>".
Function Raised()
  Raised = Hex(Err.Number) & " | " & Err.Source & " | " & Err.Description
  Err.Clear
End Function

Set app = CreateObject("Vardelon.Application")

' Reading the demo's values, with literals and with variables.
Dim instance, name, numbers, values, names
instance = 1
name = "Speed"
Check "Version", Shown(app.Version), "String Vardelon Simulator 1.0"
Check "GetVariableValueByName(1, ""Speed"")", Shown(app.GetVariableValueByName(1, "Speed")), "Double 12.5"
Check "GetVariableValueByName(instance, name)", Shown(app.GetVariableValueByName(instance, name)), "Double 12.5"
Check "Count", Shown(app.GetVariableValueByName(1, "Count")), "Long 42"
Check "Label", Shown(app.GetVariableValueByName(1, "Label")), "String Vardelon demo"
Check "Enabled", Shown(app.GetVariableValueByName(1, "Enabled")), "Boolean True"
' Typed arrays: a matrix of doubles, and the names' array of strings.
Check "Grid", Shown(app.GetVariableValueByName(instance, "Grid")), "array " & (vbArray + vbDouble)
Check "GetVariableNames(1)", Shown(app.GetVariableNames(1)), "array " & (vbArray + vbString)
Check "GetVariableNames(instance)", Shown(app.GetVariableNames(instance)), "array " & (vbArray + vbString)
Check "GetUVOVariableNames", Shown(app.GetUVOVariableNames()), "array " & (vbArray + vbString)
values = app.GetVariableValues(1, Array(0, 1, 99))
Check "GetVariableValues(1, Array(0, 1, 99))", Shown(values(0)) & ", " & Shown(values(1)) & ", " & Shown(values(2)), "Double 12.5, Long 42, Empty "
numbers = Array(4, 2)
values = app.GetVariableValues(instance, numbers)
Check "GetVariableValues(instance, numbers)", Shown(values(0)) & ", " & Shown(values(1)), "Boolean True, String Vardelon demo"
name = "Solver"
Check "GetUVOVariableValueByName(""StepSize"")", Shown(app.GetUVOVariableValueByName("StepSize")), "Double 0.01"
Check "GetUVOVariableValueByName(name)", Shown(app.GetUVOVariableValueByName(name)), "String euler"
numbers = Array(2)
values = app.GetUVOVariableValues(numbers)
Check "GetUVOVariableValues(numbers)", Shown(values(0)), "String euler"
values = app.GetUVOVariableValues(Array(1))
Check "GetUVOVariableValues(Array(1))", Shown(values(0)), "Double 0.01"

' Writing each scalar type into instance 5: as an expression, which VBScript
' passes by value, and from a variable, which it passes by reference.
Dim value, five
five = 5
Sub ReadBack(what, expected)
  Check "SetVariableValueByName 5, """ & what & """, <expression>", Shown(app.GetVariableValueByName(5, what)), expected
End Sub
Sub WriteFromVariables(what, ByVal variable, expected)
  Dim target
  target = what & "2"
  app.SetVariableValueByName five, target, variable
  Check "SetVariableValueByName five, target, variable: " & what, Shown(app.GetVariableValueByName(five, target)), expected
End Sub
app.SetVariableValueByName 5, "Byte", CByte(200)
ReadBack "Byte", "Byte 200"
WriteFromVariables "Byte", CByte(200), "Byte 200"
app.SetVariableValueByName 5, "Integer", CInt(-300)
ReadBack "Integer", "Integer -300"
WriteFromVariables "Integer", CInt(-300), "Integer -300"
app.SetVariableValueByName 5, "Long", CLng(70000)
ReadBack "Long", "Long 70000"
WriteFromVariables "Long", CLng(70000), "Long 70000"
app.SetVariableValueByName 5, "Single", CSng(0.5)
ReadBack "Single", "Single 0.5"
WriteFromVariables "Single", CSng(0.5), "Single 0.5"
app.SetVariableValueByName 5, "Double", CDbl(2.25)
ReadBack "Double", "Double 2.25"
WriteFromVariables "Double", CDbl(2.25), "Double 2.25"
app.SetVariableValueByName 5, "Boolean", False
ReadBack "Boolean", "Boolean False"
WriteFromVariables "Boolean", True, "Boolean True"
app.SetVariableValueByName 5, "String", "Pump ""P1"""
ReadBack "String", "String Pump ""P1"""
WriteFromVariables "String", "", "String "
app.SetVariableValueByName 5, "Currency", CCur(1.5)
ReadBack "Currency", "Currency 1.5"
WriteFromVariables "Currency", CCur(-2.5), "Currency -2.5"
app.SetVariableValueByName 5, "Empty", Empty
ReadBack "Empty", "Empty "
WriteFromVariables "Empty", Empty, "Empty "

' By number: literal arrays, and arrays in variables.
app.SetVariableValues 5, Array(0, 2), Array(CLng(1), "one")
Check "SetVariableValues with Array(...)", Shown(app.GetVariableValueByName(5, "Byte")) & ", " & Shown(app.GetVariableValueByName(5, "Integer")), "Long 1, String one"
numbers = Array(0)
values = Array(CDbl(0.25))
app.SetVariableValues instance + 4, numbers, values
Check "SetVariableValues with variables", Shown(app.GetVariableValueByName(5, "Byte")), "Double 0.25"

' Change notification, window commands.
app.SetVarChangeNotification 1, "Speed"
name = "Count"
app.SetVarChangeNotification instance, name
Check "SetVarChangeNotification", app.GetUVOVariableValueByName("ChangeNotifications"), "1 Speed" & vbLf & "1 Count" & vbLf
app.MaximizeMainWindow
Check "MaximizeMainWindow", app.GetUVOVariableValueByName("WindowState"), "maximized"
app.MinimizeMainWindow
Check "MinimizeMainWindow", app.GetUVOVariableValueByName("WindowState"), "minimized"
app.RestoreMainWindow
Check "RestoreMainWindow", app.GetUVOVariableValueByName("WindowState"), "normal"
app.Show
Check "Show", Shown(app.GetUVOVariableValueByName("Visible")), "Boolean True"

' Execute, and what a script is told when the application refuses.
Dim script
app.Execute "set 6 a 1"
script = "set 6 b ""two"""
app.Execute script
Check "Execute", Shown(app.GetVariableValueByName(6, "a")) & ", " & Shown(app.GetVariableValueByName(6, "b")), "Long 1, String two"
On Error Resume Next
script = "set 6 Ragged [[1, 2], [3]]"
app.Execute script
Check "Execute with a fault", Raised(), "80070057 | Vardelon.Application | line 1: the rows of a matrix must have the same length: row 2 has 1, row 1 has 2"
value = app.GetVariableValueByName(1, "Nope")
Check "no such variable", Raised(), "80020006 | Vardelon.Application | instance 1 has no variable ""Nope"""
name = "Nope"
value = app.GetUVOVariableValueByName(name)
Check "no such engine variable", Raised(), "80020006 | Vardelon.Application | the engine has no variable ""Nope"""
app.SetVariableValues 1, Array(0, 77), Array(1, 2)
Check "a number without a variable", Raised(), "8002000B | Vardelon.Application | instance 1 has no variable number 77"
app.SetVariableValues 1, Array(0, 1), Array(1)
Check "lists of different lengths", Raised(), "80070057 | Vardelon.Application | instance 1: 2 variable numbers and 1 value, and each number needs its value"
app.SetVariableValueByName 1, "", 1
Check "an empty name", Raised(), "80070057 | Vardelon.Application | instance 1: the variable's name is empty"
app.Reload 1
Check "Reload of an instance without a file", Raised(), "80070057 | Vardelon.Application | instance 1 was not loaded from a model file"
' Failures of the call itself stay the script engine's own.
app.Reload "one"
Check "an argument of the wrong type", Hex(Err.Number), "D"
Err.Clear
On Error GoTo 0

' Open and Reload a model file that the script writes.
Dim files, model, path
path = WScript.Arguments(0)
Set files = CreateObject("Scripting.FileSystemObject")
Set model = files.CreateTextFile(path, True)
model.WriteLine "var Mass double:1.5"
model.Close
instance = app.Open(path)
Check "Open", Shown(instance), "Long 7"
Check "the model's variable", Shown(app.GetVariableValueByName(instance, "Mass")), "Double 1.5"
Set model = files.CreateTextFile(path, True)
model.WriteLine "var Mass int:3"
model.Close
app.Reload instance
Check "Reload(instance)", Shown(app.GetVariableValueByName(7, "Mass")), "Long 3"
Set model = files.CreateTextFile(path, True)
model.WriteLine "var Mass true"
model.Close
app.Reload 7
Check "Reload(7)", Shown(app.GetVariableValueByName(7, "Mass")), "Boolean True"
Check "Open(""" & path & """)", Shown(app.Open("" & path)), "Long 8"

' Quit ends the application: a call after it fails.
app.Quit
On Error Resume Next
value = app.Version
Check "a call after Quit fails", Err.Number <> 0, True
Err.Clear
On Error GoTo 0
Set app = Nothing

WScript.Echo "end | " & checks & " checks, " & failures & " failed"
WScript.Quit failures
