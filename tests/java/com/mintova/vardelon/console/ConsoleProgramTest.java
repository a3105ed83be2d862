package com.mintova.vardelon.console;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import com.mintova.vardelon.VardelonLink;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The console as a program against the simulator: options, exit statuses, the two streams. */
class ConsoleProgramTest {
  private final ByteArrayOutputStream output = new ByteArrayOutputStream();
  private final ByteArrayOutputStream errors = new ByteArrayOutputStream();

  @BeforeAll
  static void startANewApplication() {
    VardelonLink link = new VardelonLink();
    link.connect();
    link.quit();
  }

  private int run(String script, String... args) {
    ConsoleProgram program =
        new ConsoleProgram(new ByteArrayInputStream(script.getBytes(StandardCharsets.UTF_8)),
            new Output(output, StandardCharsets.UTF_8), new Output(errors, StandardCharsets.UTF_8));
    return program.run(args);
  }

  private String printed() { return new String(output.toByteArray(), StandardCharsets.UTF_8); }

  private String reported() { return new String(errors.toByteArray(), StandardCharsets.UTF_8); }

  // clang-format off
  static Stream<Arguments> argumentRuns() {
    return Stream.of(
        arguments(new String[] {"connect", "get 1 Speed"}, 0, "connected\nDouble 12.5\n", ""),
        arguments(new String[] {"connect", "get 1 Nope", "get 1 Speed"}, 1, "connected\n",
            "argument 2: get: instance 1 has no variable \"Nope\"\n"),
        arguments(new String[] {"connect", "get one", "get 1 Nope"}, 2, "connected\n",
            "argument 2: not a number: \"one\"; usage: get <instance> [<name>]\n"),
        arguments(new String[] {"--keep-going", "connect", "get 1 Nope", "fetch", "get 1 Speed"}, 2,
            "connected\nDouble 12.5\n", "argument 2: get: instance 1 has no variable \"Nope\"\n"
                + "argument 3: unknown command \"fetch\"; type help for the list\n"),
        arguments(new String[] {"--keep-going", "disconnect", "get 1 Speed", "connect", "get 1 Count"}, 1,
            "disconnected\nconnected\nInteger 42\n",
            "argument 2: get: not connected; connect first\n"),
        arguments(new String[] {"--echo", "connect", "exit", "fetch"}, 0,
            "vardelon> connect\nconnected\nvardelon> exit\n", ""),
        arguments(new String[] {"--", "--echo"}, 2, "",
            "argument 1: unknown command \"--echo\"; type help for the list\n"),
        arguments(new String[] {"--verbose", "connect"}, 2, "",
            "unknown option \"--verbose\"; see --help\n"));
  }
  // clang-format on

  @ParameterizedTest
  @MethodSource("argumentRuns")
  void runsArgumentsUntilTheFirstFailure(
      String[] args, int status, String printed, String reported) {
    assertEquals(status, run("", args));
    assertEquals(printed, printed());
    assertEquals(reported, reported());
  }

  // clang-format off
  static Stream<Arguments> scripts() {
    return Stream.of(
        arguments("# a script\n\nconnect\n  # indented\nget 1 Speed\n", 0,
            "connected\nDouble 12.5\n", ""),
        arguments("connect\n\n# next fails\nget 1 Nope\nget 1 Speed\n", 1, "connected\n",
            "line 4: get: instance 1 has no variable \"Nope\"\n"),
        arguments("connect\nset 1 \"x\" \"open\nget 1 Speed\n", 2, "connected\n",
            "line 2: text must end with a double quote; usage: set <instance> <name> <value>\n"),
        arguments("connect\r\nget 1 Count\r\n", 0, "connected\nInteger 42\n", ""),
        // The application's refusal fails the script, in its words, at its line.
        arguments("connect\n\n# next fails\nexecute frobnicate 1\nget 1 Speed\n", 1, "connected\n",
            "line 4: execute: line 1: unknown command \"frobnicate\"\n"),
        arguments("connect\nopen /no/such.model\n", 1, "connected\n",
            "line 2: open: cannot read /no/such.model\n"),
        // Hostile lines are refused like any other, and the script goes on when asked to.
        arguments("--keep-going\nconnect\nset 1 \u0001\u0001\u0001\u0001\u0001\u0001\u0001\u0001N 5\n"
                + "set 1 \u0001\u0001N 5 6\nget 1 Speed\n", 2, "connected\nDouble 12.5\n",
            "line 2: control character U+0001 at column 7; in text, write it as \\u0001\n"
                + "line 3: control character U+0001 at column 7; in text, write it as \\u0001\n"));
  }
  // clang-format on

  @ParameterizedTest
  @MethodSource("scripts")
  void runsScriptsFromStandardInput(String script, int status, String printed, String reported) {
    boolean keepGoing = script.startsWith("--keep-going\n");
    String lines = keepGoing ? script.substring("--keep-going\n".length()) : script;
    assertEquals(status, keepGoing ? run(lines, "--keep-going") : run(lines));
    assertEquals(printed, printed());
    assertEquals(reported, reported());
  }

  @Test
  void aModelFileThatIsNotOneIsNotQuoted() {
    assertEquals(1, run("", "--keep-going", "connect", "open /etc/passwd", "uvoget LastError"));
    assertEquals(
        "connected\nString \"/etc/passwd is not a model file (line 1 is not a statement)\"\n",
        printed());
    assertFalse(reported().contains("root"), reported());
  }

  @Test
  void helpDescribesCommandsValuesOptionsEnvironmentAndStatuses() {
    assertEquals(0, run("", "--help"));
    String help = printed();
    for (String part : new String[] {"Usage: java -jar vardelon-console.jar", "--echo",
             "--keep-going", "--version", "AUTOMATION_REGISTRY", "Exit status:",
             "  setvalues <instance> <number> <value> [<number> <value>]...\n", "  exit ",
             "int:[[1, 2], [3, 4]]", "\\uXXXX", "  get <instance> [<name>]       one variable's"}) {
      assertTrue(help.contains(part), part);
    }
    for (String line : help.split("\n")) {
      assertTrue(line.length() <= 80, line);
    }
    output.reset();
    assertEquals(0, run("help\nhelp get\n"));
    assertEquals(help.substring(help.indexOf("Commands:\n"))
            + "  get <instance> [<name>]       one variable's value, or every variable of the\n"
            + "                                instance as name = value\n",
        printed());
  }

  @Test
  void versionNeedsNoLibrary() {
    assertEquals(0, run("", "--version", "connect"));
    assertTrue(printed().matches("VardelonLink \\S+.*\n"), printed());
    assertEquals("", reported());
  }
}
