package com.mintova.vardelon;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * The neutral value and the diagnostic lines of each method, as a Java program sees them: the
 * library writes to the process's standard error, so each scenario runs DiagnosticProbe in a JVM
 * of its own and compares its transcript, line for line.
 */
class DiagnosticsTest {
  private static final String NOT_CONNECTED = "Not connected to Vardelon\n";

  /** What every method gives without a connection: silence or one line, then the neutral value. */
  // clang-format off
  private static final String EVERY_METHOD_DISCONNECTED = String.join("",
      "isConnected() = false\n",
      "version() = \"?\"\n",
      "execute(\"set 1 Speed 1\")\n",
      "open(\"model\") = -1\n",
      "reload(1)\n",
      "maximize()\n",
      "minimize()\n",
      "restoreSize()\n",
      "show()\n",
      "quit()\n",
      "variableNames(1) = null\n",
      NOT_CONNECTED, "variableValue(1, \"Speed\") = null\n",
      NOT_CONNECTED, "variableValue(1, null) = null\n",
      NOT_CONNECTED, "variableValues(1, [0]) = null\n",
      NOT_CONNECTED, "variableValues(1, null) = null\n",
      NOT_CONNECTED, "setVariableValue(1, \"Speed\", 1.0)\n",
      NOT_CONNECTED, "setVariableValue(1, null, null)\n",
      NOT_CONNECTED, "setVariableValues(1, [0], [1.0])\n",
      NOT_CONNECTED, "setVariableValues(1, null, null)\n",
      NOT_CONNECTED, "setVariableChangeNotification(1, \"Speed\")\n",
      "uvoVariableNames() = null\n",
      NOT_CONNECTED, "uvoVariableValue(\"Time\") = null\n",
      NOT_CONNECTED, "uvoVariableValues([0]) = null\n",
      "disconnect()\n");
  // clang-format on

  private static List<String> command(String... scenario) {
    List<String> command = new ArrayList<>(ChildJvm.command("-Xmx4g", "-cp",
        System.getProperty("vardelon.test.linkJar") + File.pathSeparator
            + System.getProperty("vardelon.test.testJar")));
    if (scenario[0].startsWith("-D")) {
      command.add(scenario[0]);
      scenario = Arrays.copyOfRange(scenario, 1, scenario.length);
    }
    command.add(DiagnosticProbe.class.getName());
    command.addAll(Arrays.asList(scenario));
    return command;
  }

  /**
   * The probe's standard error. It runs under -Xcheck:jni, which reports on standard output: that
   * must stay empty. The heap holds the longest text a JVM can make.
   */
  private static String transcript(String... scenario) throws Exception {
    return transcript(Collections.<String, String>emptyMap(), scenario);
  }

  /** The same with these variables changed in the probe's environment (null removes one). */
  private static String transcript(Map<String, String> environment, String... scenario)
      throws Exception {
    Path output = Files.createTempFile("vardelon-probe", ".out");
    try {
      ProcessBuilder builder = new ProcessBuilder(command(scenario)).redirectOutput(output.toFile());
      environment.forEach((name, value) -> {
        if (value == null) {
          builder.environment().remove(name);
        } else {
          builder.environment().put(name, value);
        }
      });
      Process process = builder.start();
      byte[] errors = process.getErrorStream().readAllBytes();
      assertTrue(process.waitFor(120, TimeUnit.SECONDS), "the probe JVM did not finish");
      assertEquals(0, process.exitValue(), () -> new String(errors, StandardCharsets.UTF_8));
      assertEquals("", new String(Files.readAllBytes(output), StandardCharsets.UTF_8),
          "-Xcheck:jni reported");
      return new String(errors, StandardCharsets.UTF_8);
    } finally {
      Files.delete(output);
    }
  }

  @Test
  void withoutConnectionEveryMethodGivesItsNeutralValue() throws Exception {
    assertEquals(EVERY_METHOD_DISCONNECTED, transcript("disconnected"));
  }

  @Test
  void afterQuitEveryMethodIsDisconnectedUntilTheNextConnect() throws Exception {
    assertEquals("connect() = true\nquit()\n" + EVERY_METHOD_DISCONNECTED
            + "connect() = true\nvariableValue(1, \"Speed\") = 12.5\n",
        transcript("afterQuit"));
  }

  @Test
  void valuesOfAnySizeAndATextTooLongForAnOleString() throws Exception {
    // clang-format off
    assertEquals(String.join("",
        "connect() = true\n",
        "setVariableValue(71, \"Tall\", double[100000][2])\n",
        "variableValue(71, \"Tall\") last = \"100000 x 2, 7.5\"\n",
        "variableValues(1, 100000 zeros) last = \"100000, 12.5\"\n",
        "setVariableValues(71, 100000 zeros, 100000 values)\n",
        "variableValue(71, \"Tall\") = 2.5\n",
        "setVariableValue(71, \"Text\", \"before\")\n",
        "Cannot create an OLE string of 2147483645 characters\n",
        "setVariableValue(71, \"Text\", 2147483645 characters)\n",
        "variableValue(71, \"Text\") = \"before\"\n",
        "Cannot create an OLE string of 2147483645 characters\n",
        "execute(2147483645 characters)\n"),
        transcript("large"));
    // clang-format on
  }

  @Test
  void failuresWhileConnectedWriteTheirLines() throws Exception {
    // clang-format off
    assertEquals(String.join("",
        "connect() = true\n",
        "version() = \"Vardelon Simulator 1.0\"\n",
        "Invoke error 0x80020009\nUnknown OLE variant type (0)\n",
        "variableValue(1, \"NoSuchVariable\") = null\n",
        "Invoke error 0x80020009\nUnknown OLE variant type (0)\n",
        "uvoVariableValue(\"NoSuchVariable\") = null\n",
        "Unknown OLE variant type (0)\n",
        "variableValues(1, [0, 99]) = [12.5, null]\n",
        "variableNames(4711) = null\n",
        "Invoke error 0x80020009\n",
        "open(\"/no/such.model\") = -1\n",
        "Invoke error 0x80020009\n",
        "execute(\"frobnicate\")\n",
        "Invoke error 0x80020009\n",
        "reload(4711)\n",
        "Unrecognized Java object class\n",
        "setVariableValue(70, \"long\", 5L)\n",
        // Nothing was sent: the variable was never made.
        "Invoke error 0x80020009\nUnknown OLE variant type (0)\n",
        "variableValue(70, \"long\") = null\n",
        "Row 1 of a Java matrix has 3 elements, more than the 2 of row 0\n",
        "setVariableValue(70, \"ragged\", [[1, 2], [3, 4, 5]])\n",
        "setVariableValue(70, \"none\", null)\n",
        "variableValue(70, \"none\") = null\n",
        "Invoke error 0x80020009\n",
        "setVariableValues(70, [0, 1], [1])\n",
        "Unrecognized Java object class\n",
        "setVariableValues(70, [0], [Object])\n",
        "Unrecognized Java object class\n",
        "setVariableValue(1, \"Speed\", 99L)\n",
        "Unrecognized Java object class\n",
        "setVariableValues(1, [0, 1], [99.5, 99L])\n",
        "variableValues(1, [0, 1]) = [12.5, 42]\n",
        "setVariableValue(1, \"Label\", \"abc\\0def\")\n",
        "variableValue(1, \"Label\") = \"abc\\0def\"\n",
        "execute(\"set 1 Speed 3.5\\0junk\")\n",
        "variableValue(1, \"Speed\") = 3.5\n",
        "setVariableValue(1, \"\", 1.0)\n",
        "variableValue(1, null) = null\n",
        "open(null) = -1\n",
        "execute(null)\n",
        "variableValues(1, null) = null\n",
        "uvoVariableValues(null) = null\n"),
        transcript("connected"));
    // clang-format on
  }

  /**
   * The listener's lines as the library would have written them, without those that standard
   * error never hears of.
   */
  private static String asWritten(String heard, String... listenerOnly) {
    String written = heard;
    for (String line : listenerOnly) {
      assertTrue(heard.contains(line), () -> line + " not in\n" + heard);
      written = written.replace(line, "");
    }
    return written.replaceAll("(?m)^\\[listener\\] (.*?) \\[method=.*$", "$1");
  }

  @Test
  void aListenerReceivesEveryLineWithWhatItConcerned() throws Exception {
    String heard = transcript("connected", "listening");
    // clang-format off
    assertEquals(transcript("connected"), asWritten(heard,
        "[listener] Text cut at U+0000 after 15 of 20 characters [method=execute]\n",
        "[listener] Invoke error 0x80020009 [method=setVariableValue, instance=1, variable=, "
            + "code=0x80020009, exceptionCode=0x80070057, source=Vardelon.Application, "
            + "description=instance 1: the variable's name is empty]\n",
        "[listener] Null Java string [method=variableValue, instance=1]\n",
        "[listener] Null Java string [method=open]\n",
        "[listener] Null Java string [method=execute]\n",
        "[listener] Null Java array [method=variableValues, instance=1]\n",
        "[listener] Null Java array [method=uvoVariableValues]\n"));
    // clang-format on
    // clang-format off
    for (String expected : new String[] {
        "[listener] Invoke error 0x80020009 [method=variableValue, instance=1, "
            + "variable=NoSuchVariable, code=0x80020009, exceptionCode=0x80020006, "
            + "source=Vardelon.Application, "
            + "description=instance 1 has no variable \"NoSuchVariable\"]\n"
            + "[listener] Unknown OLE variant type (0) [method=variableValue, instance=1, "
            + "variable=NoSuchVariable, followOn]\n",
        "[listener] Invoke error 0x80020009 [method=uvoVariableValue, "
            + "variable=NoSuchVariable, code=0x80020009, exceptionCode=0x80020006, "
            + "source=Vardelon.Application, "
            + "description=the engine has no variable \"NoSuchVariable\"]\n",
        "[listener] Unknown OLE variant type (0) [method=variableValues, instance=1, "
            + "variableNumber=99]\n",
        "[listener] Invoke error 0x80020009 [method=reload, instance=4711, code=0x80020009, "
            + "exceptionCode=0x80070057, source=Vardelon.Application, "
            + "description=instance 4711 was not loaded from a model file]\n",
        "[listener] Invoke error 0x80020009 [method=setVariableValues, instance=70, "
            + "code=0x80020009, exceptionCode=0x80070057, source=Vardelon.Application, "
            + "description=instance 70: "
            + "2 variable numbers and 1 value, and each number needs its value]\n",
        "[listener] Invoke error 0x80020009 [method=open, code=0x80020009, "
            + "exceptionCode=0x80070002, source=Vardelon.Application, description=",
        "[listener] Invoke error 0x80020009 [method=execute, code=0x80020009, "
            + "exceptionCode=0x80070057, source=Vardelon.Application, description=line 1: ",
        "[listener] Unrecognized Java object class [method=setVariableValue, instance=70, "
            + "variable=long]\n"}) {
      assertTrue(heard.contains(expected), () -> expected + " not in\n" + heard);
    }
    // clang-format on
  }

  @Test
  void aListenerHearsWhatIsNotConnected() throws Exception {
    String heard = transcript("disconnected", "listening");
    // Every method but the three of the connection itself, also those silent on standard error.
    // clang-format off
    assertEquals(String.join("",
        "isConnected() = false\n",
        NOT_CONNECTED, "version() = \"?\"\n",
        NOT_CONNECTED, "execute(\"set 1 Speed 1\")\n",
        NOT_CONNECTED, "open(\"model\") = -1\n",
        NOT_CONNECTED, "reload(1)\n",
        NOT_CONNECTED, "maximize()\n",
        NOT_CONNECTED, "minimize()\n",
        NOT_CONNECTED, "restoreSize()\n",
        NOT_CONNECTED, "show()\n",
        NOT_CONNECTED, "quit()\n",
        NOT_CONNECTED, "variableNames(1) = null\n",
        EVERY_METHOD_DISCONNECTED.substring(EVERY_METHOD_DISCONNECTED.indexOf(NOT_CONNECTED),
            EVERY_METHOD_DISCONNECTED.indexOf("uvoVariableNames")),
        NOT_CONNECTED, "uvoVariableNames() = null\n",
        NOT_CONNECTED, "uvoVariableValue(\"Time\") = null\n",
        NOT_CONNECTED, "uvoVariableValues([0]) = null\n",
        "disconnect()\n"),
    // clang-format on
        asWritten(heard));
    assertTrue(heard.contains("[listener] Not connected to Vardelon [method=setVariableValue, "
                   + "instance=1, variable=Speed]\n"),
        heard);
  }

  /**
   * A connect that fails says which step failed, with its code, to the listener alone: standard
   * error stays silent.
   */
  @Test
  void aFailedConnectTellsTheListenerWhichStepFailed() throws Exception {
    Path registration = Paths.get(System.getenv("AUTOMATION_REGISTRY"));
    Path noServer = Files.createTempFile("vardelon-no-server", ".reg");
    try {
      String text = new String(Files.readAllBytes(registration), StandardCharsets.UTF_8);
      Files.write(noServer, text.replaceAll("(?m)^@=\"/.*\"$", "@=\"/no/such/server.so\"")
                                .getBytes(StandardCharsets.UTF_8));
      String noApplication = "Cannot connect: no application is registered as "
          + "Vardelon.Application (0x800401f3) [method=connect, code=0x800401f3]\n";
      // clang-format off
      Object[][] cases = {
          {null, noApplication},
          {"/no/such.reg", noApplication},
          {noServer.toString(), "Cannot connect: the server could not be created (0x800401f8) "
              + "[method=connect, code=0x800401f8]\n"}};
      // clang-format on
      for (Object[] row : cases) {
        Map<String, String> environment =
            Collections.singletonMap("AUTOMATION_REGISTRY", (String) row[0]);
        assertEquals("connect() = false\n", transcript(environment, "connectOnly"));
        assertEquals("[listener] " + row[1] + "connect() = false\n",
            transcript(environment, "connectOnly", "listening"), String.valueOf(row[0]));
      }
    } finally {
      Files.delete(noServer);
    }
  }

  @Test
  void aListenerThatThrowsLosesNoLine() throws Exception {
    assertEquals(transcript("connected"), transcript("connected", "throwing"));
  }

  @Test
  void thePropertyForwardsToJavaUtilLogging() throws Exception {
    String logged = transcript("-Dvardelon.link.diagnostics=logging", "disconnected");
    assertTrue(logged.contains("com.mintova.vardelon.VardelonLink variableValue\n"
        + "WARNING: Not connected to Vardelon [method=variableValue, instance=1, variable=Speed]\n"),
        logged);
  }

  @Test
  void anUnknownValueOfThePropertyIsReportedOnceAndTheLinesStay() throws Exception {
    assertEquals("Unknown value of vardelon.link.diagnostics: \"jul\" (the one known value is "
            + "\"logging\"); diagnostics go to standard error\n" + EVERY_METHOD_DISCONNECTED,
        transcript("-Dvardelon.link.diagnostics=jul", "disconnected"));
  }

  /** A trace line's start: local time with milliseconds and offset, the thread's number. */
  private static final String LINE_START =
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d thread \\d+ ";

  /**
   * The trace the probe wrote of a scenario, asked for by property or, with none, by variable;
   * `textSwitch` is the value of the switch that leaves texts out, or null.
   */
  private static List<String> traced(String scenario, boolean byProperty, String textSwitch)
      throws Exception {
    Path trace = Files.createTempFile("vardelon-trace", ".txt");
    try {
      List<String> command = byProperty
          ? command("-Dvardelon.link.trace=" + trace, scenario)
          : command(scenario);
      if (textSwitch != null) {
        command.add(1, "-Dvardelon.link.trace.text=" + textSwitch);
      }
      ProcessBuilder builder = new ProcessBuilder(command)
                                   .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                                   .redirectError(ProcessBuilder.Redirect.DISCARD);
      if (!byProperty) {
        builder.environment().put("VARDELON_LINK_TRACE", trace.toString());
      }
      Process process = builder.start();
      assertTrue(process.waitFor(120, TimeUnit.SECONDS), "the probe JVM did not finish");
      return Files.readAllLines(trace, StandardCharsets.UTF_8);
    } finally {
      Files.delete(trace);
    }
  }

  private static List<String> traced(String scenario) throws Exception {
    return traced(scenario, true, null);
  }

  /** Each expected text is in one line of `lines`, in order, after that line's start. */
  private static void assertLines(List<String> lines, String... expected) {
    String all = String.join("\n", lines);
    assertEquals(expected.length, lines.size(), all);
    for (int i = 0; i < expected.length; i++) {
      String line = lines.get(i);
      String want = expected[i];
      assertTrue(line.matches(LINE_START + "\".*"), line);
      assertTrue(line.substring(line.indexOf('"')).startsWith(want),
          () -> "line " + line + "\ndoes not go on with " + want + "\nin\n" + all);
    }
  }

  @Test
  void aTraceHasOneLinePerCallWithArgumentsOutcomeResultAndTime() throws Exception {
    for (boolean byProperty : new boolean[] {true, false}) {
      List<String> lines = traced("large", byProperty, null);
      // clang-format off
      assertLines(lines,
          "\"main\" connect -> ok in ",
          "\"main\" setVariableValue: SetVariableValueByName METHOD (I4 71, BSTR \"Tall\", "
              + "ARRAY R8[100000 x 2]) -> ok in ",
          "\"main\" variableValue: GetVariableValueByName METHOD (I4 71, BSTR \"Tall\") -> ok "
              + "ARRAY R8[100000 x 2] in ",
          "\"main\" variableValues: GetVariableValues METHOD (I4 1, BYREF ARRAY I4[100000]) -> ok "
              + "ARRAY VARIANT[100000] in ",
          "\"main\" setVariableValues: SetVariableValues METHOD (I4 71, BYREF ARRAY I4[100000], "
              + "BYREF ARRAY VARIANT[100000]) -> ok in ",
          "\"main\" variableValue: GetVariableValueByName METHOD (I4 71, BSTR \"Tall\") -> ok "
              + "R8 2.5 in ",
          "\"main\" setVariableValue: SetVariableValueByName METHOD (I4 71, BSTR \"Text\", BSTR "
              + "\"before\") -> ok in ",
          // The two texts too long for a BSTR made no call, so they have no line.
          "\"main\" variableValue: GetVariableValueByName METHOD (I4 71, BSTR \"Text\") -> ok "
              + "BSTR \"before\" in ");
      // clang-format on
      assertTrue(lines.stream().allMatch(line -> line.matches(".* in [0-9.e+-]+ us")),
          String.join("\n", lines));
    }
  }

  @Test
  void aTraceNamesTheJavaThreadEscapesTextAndShowsConnecting() throws Exception {
    // clang-format off
    assertLines(traced("named"),
        "\"worker-A\" connect -> ok in ",
        "\"worker-A\" connect -> ok, already connected in ",
        "\"worker-A\" version: Version PROPERTYGET () -> ok BSTR \"Vardelon Simulator 1.0\" in ",
        "\"w\\u00f6rker \\\"B\\\"\" variableValue: GetVariableValueByName METHOD (I4 1, BSTR "
            + "\"caf\\u00e9\\t\\\"x\\\"\") -> failed 0x80020009 source \"Vardelon.Application\" "
            + "description \"instance 1 has no variable ",
        "\"w\\u00f6rker \\\"B\\\"\" variableValue: GetVariableValueByName METHOD (I4 1, BSTR "
            + "\"Speed\") -> ok R8 12.5 in ",
        "\"w\\u00f6rker \\\"B\\\"\" disconnect -> ok in ",
        "\"w\\u00f6rker \\\"B\\\"\" disconnect -> ok, not connected in ");
    // clang-format on
  }

  @Test
  void aTraceShowsFailuresWithTheExceptionRecordAndCutsLongText() throws Exception {
    String all = String.join("\n", traced("connected"));
    for (String expected : new String[] {
             " variableValue: GetVariableValueByName METHOD (I4 1, BSTR \"NoSuchVariable\") -> "
                 + "failed 0x80020009 source \"Vardelon.Application\" description \"instance 1 has "
                 + "no variable \\\"NoSuchVariab\"...(43 chars) in ",
             " open: Open METHOD (BSTR \"/no/such.model\") -> failed 0x80020009 source "
                 + "\"Vardelon.Application\" description \"cannot read ",
             " execute: Execute METHOD (BSTR \"frobnicate\") -> failed 0x80020009 source "
                 + "\"Vardelon.Application\" description \"line 1: unknown command "
                 + "\\\"frobnicate\\\"\" in "}) {
      assertTrue(all.contains(expected), () -> expected + " not in\n" + all);
    }
    String cut = String.join("\n", traced("large"));
    assertFalse(cut.contains("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), cut);
  }

  @Test
  void theTextSwitchLeavesTextsOutButTheirLength() throws Exception {
    String all = String.join("\n", traced("connected", true, "length"));
    for (String expected : new String[] {
             " variableValue: GetVariableValueByName METHOD (I4 1, BSTR (14 chars)) -> failed "
                 + "0x80020009 source (20 chars) description (",
             " version: Version PROPERTYGET () -> ok BSTR (22 chars) in ",
             " open: Open METHOD (BSTR (14 chars)) -> failed 0x80020009 source (20 chars) "
                 + "description ("}) {
      assertTrue(all.contains(expected), () -> expected + " not in\n" + all);
    }
    for (String secret : new String[] {"NoSuchVariable", "frobnicate", "Simulator", "such.model"}) {
      assertFalse(all.contains(secret), () -> secret + " in\n" + all);
    }
  }
}
