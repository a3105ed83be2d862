package com.mintova.vardelon.console;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import com.mintova.vardelon.VardelonLink;
import com.mintova.vardelon.console.VardelonConsole.Outcome;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/** The console against the simulator: what each command prints. */
class VardelonConsoleTest {
  private final ByteArrayOutputStream output = new ByteArrayOutputStream();
  private final ByteArrayOutputStream errors = new ByteArrayOutputStream();
  private final VardelonConsole console = consoleOf(new VardelonLink());

  private VardelonConsole consoleOf(VardelonLink link) {
    return new VardelonConsole(link, output, errors, StandardCharsets.UTF_8);
  }

  /** A new application, whatever the suites before this one left in theirs. */
  @BeforeAll
  static void startANewApplication() {
    VardelonLink link = new VardelonLink();
    link.connect();
    link.quit();
  }

  /** What the lines print, after a connect whose own line is left out. */
  private String connectedRun(String... lines) {
    console.execute("connect");
    assertEquals("connected\n", printed());
    for (String line : lines) {
      console.execute(line);
    }
    return printed();
  }

  private String printed() { return taken(output); }

  private String reported() { return taken(errors); }

  private static String taken(ByteArrayOutputStream stream) {
    String text = new String(stream.toByteArray(), StandardCharsets.UTF_8);
    stream.reset();
    return text;
  }

  @Test
  void readsTheApplication() {
    assertEquals("Vardelon Simulator 1.0\nSpeed\nCount\nLabel\nGrid\nEnabled\n"
            + "double[2][3]\n  1.0  2.0  3.0\n  4.0  5.0  6.0\n"
            + "[0] Double 12.5\n[1] String \"Vardelon demo\"\n",
        connectedRun("version", "names 1", "get 1 Grid", "values 1 0 2"));
  }

  @Test
  void getWithoutNameReadsEveryVariable() {
    assertEquals("Speed = Double 12.5\nCount = Integer 42\nLabel = String \"Vardelon demo\"\n"
            + "Grid = double[2][3]\n  1.0  2.0  3.0\n  4.0  5.0  6.0\nEnabled = Boolean true\n",
        connectedRun("get 1"));
  }

  @Test
  void readsEngineLevelVariables() {
    assertEquals(
        "String \"euler\"\n[0] Double 0.01\n", connectedRun("uvoget Solver", "uvovalues 1"));
    assertTrue(connectedRun("uvonames").startsWith("Time\nStepSize\nSolver\n"));
    assertTrue(connectedRun("uvoget").startsWith(
        "Time = Double 0.0\nStepSize = Double 0.01\nSolver = String \"euler\"\n"));
  }

  // clang-format off
  static Stream<Arguments> values() {
    return Stream.of(
        arguments("42", "Integer 42"),
        arguments("-2.5", "Double -2.5"),
        arguments("false", "Boolean false"),
        arguments("\"two  words\"", "String \"two  words\""),
        arguments("\"tab\\there \\u00e9 \\\"q\\\"\"", "String \"tab\\there é \\\"q\\\"\""),
        arguments("\"\"", "String \"\""),
        arguments("byte:-1", "Byte -1"),
        arguments("short:7", "Short 7"),
        arguments("int:7", "Integer 7"),
        arguments("float:0.5", "Float 0.5"),
        arguments("double:3", "Double 3.0"),
        arguments("boolean:true", "Boolean true"),
        arguments("[1, 2]", "double[1][2]\n  1.0  2.0"),
        arguments("[[1, 2], [3, 4]]", "double[2][2]\n  1.0  2.0\n  3.0  4.0"),
        arguments("int:[[1], [-20]]", "int[2][1]\n    1\n  -20"),
        arguments("float:[[0.5, 1]]", "float[1][2]\n  0.5  1.0"),
        arguments("short:[[1, 2], [3]]", "short[2][2]\n  1  2\n  3  0"),
        arguments("boolean:[[true, false]]", "boolean[1][2]\n  true  false"),
        arguments("byte:[-1, 1]", "byte[1][2]\n  -1  1"),
        arguments("[]", "double[0][0]"));
  }
  // clang-format on

  @ParameterizedTest
  @MethodSource("values")
  void setsEveryKindOfValue(String value, String shown) {
    assertEquals(shown + "\n", connectedRun("set 60 v " + value, "get 60 v"));
  }

  @Test
  void setsSeveralValuesByNumber() {
    assertEquals("[0] String \"a b\"\n[1] int[1][2]\n  1  2\n",
        connectedRun("set 62 first 0", "set 62 second 0", "setvalues 62 0 \"a b\" 1 int:[1, 2]",
            "values 62 0 1"));
  }

  @Test
  void runsScriptsAndWindowCommands() {
    assertEquals("a\nb\nString \"maximized\"\n",
        connectedRun(
            "execute set 61 a 1\\nset 61 b 2", "names 61", "maximize", "uvoget WindowState"));
    String requests = connectedRun("notify 62 watched", "uvoget ChangeNotifications");
    assertTrue(requests.contains("62 watched\\n"), requests);
  }

  @ParameterizedTest
  // clang-format off
  @CsvSource({
      "maximize, WindowState, String \"maximized\"",
      "minimize, WindowState, String \"minimized\"",
      "restore,  WindowState, String \"normal\"",
      "show,     Visible,     Boolean true"})
  void windowCommandsReachTheApplication(String command, String state, String shown) {
    // clang-format on
    assertEquals(shown + "\n", connectedRun(command, "uvoget " + state));
  }

  @Test
  void aLineBreakInExecuteSeparatesStatementsOutsideQuotesOnly() {
    assertEquals("set 1 a 1\nuvo b \"x\\ny \\\" z\"",
        VardelonConsole.statements("set 1 a 1\\nuvo b \"x\\ny \\\" z\""));
  }

  /**
   * A peer without an application behind it: open answers 17 (-1 for "fails"), connect what
   * {@code connects} says, and the instances that other commands use are recorded.
   */
  private static final class RecordingLink extends VardelonLink {
    final List<Integer> instances = new ArrayList<>();
    boolean connects = true;
    boolean connected;

    @Override
    public boolean connect() {
      connected = connects;
      return connected;
    }

    @Override
    public boolean isConnected() {
      return connected;
    }

    @Override
    public int open(String text) {
      return text.equals("fails") ? -1 : 17;
    }

    @Override
    public String[] variableNames(int instance) {
      instances.add(instance);
      return instance == 17 ? new String[] {"Speed", "Spin", "Count"} : null;
    }

    @Override
    public void reload(int instance) {
      instances.add(instance);
    }

    @Override
    public String[] uvoVariableNames() {
      return new String[] {"Solver", "StepSize"};
    }

    @Override
    public Object variableValue(int instance, String name) {
      throw new IllegalStateException("a fault inside " + name);
    }
  }

  @Test
  void dollarStandsForTheLastOpenedInstance() {
    RecordingLink link = new RecordingLink();
    VardelonConsole recorded = consoleOf(link);
    recorded.execute("connect");
    assertEquals(Outcome.REFUSED, recorded.execute("names $"));
    assertEquals(Outcome.DONE, recorded.execute("open model"));
    assertEquals(Outcome.FAILED, recorded.execute("open fails"));
    assertEquals(Outcome.DONE, recorded.execute("names $"));
    assertEquals(Outcome.DONE, recorded.execute("reload $"));
    assertEquals("connected\n17\nSpeed\nSpin\nCount\n", printed());
    assertEquals("no instance opened yet for $; usage: names <instance>\n"
            + "open: nothing was opened\n",
        reported());
    assertEquals(List.of(17, 17), link.instances);
  }

  // clang-format off
  static Stream<Arguments> mistakes() {
    return Stream.of(
        arguments("fetch 1", "unknown command \"fetch\"; type help for the list"),
        arguments("set 1 v", "usage: set <instance> <name> <value>"),
        arguments("names one", "not a number: \"one\"; usage: names <instance>"),
        arguments("set 1 v int:x", "not a valid int: \"x\"; usage: set <instance> <name> <value>"),
        arguments("set 1 v \"open",
            "text must end with a double quote; usage: set <instance> <name> <value>"),
        arguments("setvalues 1 0 1 2", "a number without its value; usage: setvalues <instance>"
            + " <number> <value> [<number> <value>]..."),
        arguments("help fetch", "no command \"fetch\"; usage: help [<command>]"),
        // Control characters never reach the application, nor shift the words around them.
        arguments("set 1 \u0001\u0001\u0001\u0001\u0001\u0001\u0001\u0001N 5",
            "control character U+0001 at column 7; in text, write it as \\u0001"),
        arguments("set 1 \u0001\u0001N 5 6",
            "control character U+0001 at column 7; in text, write it as \\u0001"),
        arguments("set 1 N \"a\u001bb\"",
            "control character U+001B at column 11; in text, write it as \\u001b"),
        arguments("set 1 N\u3000 5 6", "one value expected, not 2; usage: set <instance> <name> <value>"),
        arguments("get 1 Speed", "get: unexpected error: java.lang.IllegalStateException:"
            + " a fault inside Speed"));
  }
  // clang-format on

  @ParameterizedTest
  @MethodSource("mistakes")
  void refusesMistakesOnTheErrorStreamWithTheUsage(String line, String reported) {
    VardelonConsole recorded = consoleOf(new RecordingLink());
    recorded.execute("connect");
    printed();
    assertEquals(Outcome.REFUSED, recorded.execute(line, "line 7: "));
    assertEquals("", printed());
    assertEquals("line 7: " + reported + "\n", reported());
  }

  @Test
  void failsWhatTheApplicationRefusesOrCannotAnswer() {
    console.execute("connect");
    console.execute("set 60 empty null");
    printed();
    String[] failing = {"get 1 Nope", "uvoget Nope", "names 4711", "get 4711",
        "open /no/such.model", "get 60 empty", "execute frobnicate 1", "values 1 0 99",
        "reload 4711"};
    for (String line : failing) {
      assertEquals(Outcome.FAILED, console.execute(line), line);
    }
    assertEquals("", printed());
    // In the application's words where it gave them, else in the library's.
    assertEquals("get: instance 1 has no variable \"Nope\"\n"
            + "uvoget: the engine has no variable \"Nope\"\n"
            + "names: no variables\nget: no variables in instance 4711\n"
            + "open: cannot read /no/such.model\nget: no value for empty in instance 60\n"
            + "execute: line 1: unknown command \"frobnicate\"\n"
            + "values: Unknown OLE variant type (0) for variable number 99\n"
            + "reload: instance 4711 was not loaded from a model file\n",
        reported());
  }

  @Test
  void withoutConnectionCommandsFail() {
    console.execute("disconnect");
    assertEquals("disconnected\n", printed());
    for (String line : new String[] {"version", "open model", "names 1", "get 1 Speed",
             "set 1 Speed 2", "uvovalues 0", "show", "quit"}) {
      assertEquals(Outcome.FAILED, console.execute(line), line);
      assertEquals(line.split(" ")[0] + ": not connected; connect first\n", reported());
    }
    assertEquals("", printed());
    RecordingLink absent = new RecordingLink();
    absent.connects = false;
    assertEquals(Outcome.FAILED, consoleOf(absent).execute("connect", "argument 1: "));
    assertEquals("argument 1: connect: no connection\n",
        reported());
  }

  @Test
  void statusGivesTheLibraryAndTheApplication() {
    console.execute("disconnect");
    printed();
    console.execute("status");
    assertTrue(printed().matches("VardelonLink .+, not connected\n"));
    connectedRun();
    console.execute("status");
    assertTrue(printed().matches("VardelonLink .+, connected to Vardelon Simulator 1.0\n"));
  }

  @Test
  void skipsBlankLinesAndCommentsAndEndsAtExit() {
    console.setEcho(true);
    assertEquals(Outcome.DONE, console.execute("  "));
    assertEquals(Outcome.DONE, console.execute("# set 1 Speed 3"));
    assertEquals(Outcome.DONE, console.execute("\t#comment"));
    assertEquals(Outcome.EXIT, console.execute("exit"));
    assertEquals("vardelon> exit\n", printed());
  }

  @Test
  void completesCommandsAndTheNamesACommandTakes() {
    RecordingLink link = new RecordingLink();
    VardelonConsole completing = consoleOf(link);
    assertTrue(
        completing.completions(List.of(""), 0).containsAll(List.of("get", "uvoget", "exit")));
    assertEquals(List.of(), completing.completions(List.of("get", "17", "S"), 2), "not connected");
    completing.execute("connect");
    completing.execute("open model");
    // clang-format off
    Object[][] cases = {
        {List.of("get", "17", "S"), 2, List.of("Speed", "Spin", "Count")},
        {List.of("set", "$", ""), 2, List.of("Speed", "Spin", "Count")},
        {List.of("notify", "17", ""), 2, List.of("Speed", "Spin", "Count")},
        {List.of("get", "4711", ""), 2, List.of()},
        {List.of("get", "x", ""), 2, List.of()},
        {List.of("get", "17", "Speed", ""), 3, List.of()},
        {List.of("set", "17", "Speed", ""), 3, List.of()},
        {List.of("uvoget", ""), 1, List.of("Solver", "StepSize")},
        {List.of("names", ""), 1, List.of()},
        {List.of("help", "g"), 1, completing.commandNames()},
        {List.of("fetch", ""), 1, List.of()}};
    // clang-format on
    for (Object[] row : cases) {
      @SuppressWarnings("unchecked") List<String> words = (List<String>) row[0];
      assertEquals(row[2], completing.completions(words, (Integer) row[1]), words.toString());
    }
  }

  @Test
  void escapesWhatTheCharacterSetCannotShow() {
    ByteArrayOutputStream ascii = new ByteArrayOutputStream();
    VardelonConsole console =
        new VardelonConsole(new VardelonLink(), ascii, errors, StandardCharsets.US_ASCII);
    console.execute("connect");
    console.execute("set 63 T\u00fc \"Pr\u00fcfstand \u2013 20 \u00b0C \ud83d\ude00\"");
    console.execute("get 63");
    assertEquals("connected\nT\\u00fc = String \"Pr\\u00fcfstand \\u2013 20 \\u00b0C"
            + " \\ud83d\\ude00\"\n",
        new String(ascii.toByteArray(), StandardCharsets.US_ASCII));
    console.execute("execute fr\u00e4g");
    assertEquals("execute: line 1: unknown command \"fr\\u00e4g\"\n", reported());
  }
}
