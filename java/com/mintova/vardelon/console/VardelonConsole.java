package com.mintova.vardelon.console;

import com.mintova.vardelon.StrictVardelonLink;
import com.mintova.vardelon.VardelonException;
import com.mintova.vardelon.VardelonLink;
import java.io.OutputStream;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Function;

/**
 * A command line for the Vardelon application, built on {@link StrictVardelonLink}: a command
 * the application refuses fails with the application's own words. {@link
 * #main(String[])} runs one command per program argument, or one per line from standard input
 * when there is none; {@link #execute(String)} runs one command. Results go to one stream,
 * errors and diagnostics to another; "help" describes every command.
 *
 * <pre>
 *   java -jar vardelon-console.jar connect version "open model.txt" "get $"
 *   java -jar vardelon-console.jar --echo --keep-going &lt; script.txt
 * </pre>
 *
 * <p>An instance argument may be "$": the instance that the last "open" returned.
 */
public final class VardelonConsole {
  /** The prompt, and what precedes an echoed command. */
  static final String PROMPT = "vardelon> ";

  private static final String LAST_OPENED = "$";
  private static final int NO_INSTANCE = -1;
  private static final String NOT_CONNECTED = "not connected; connect first";

  /** What became of one command line, with the exit status it stands for. */
  public enum Outcome {
    /** The command ran and succeeded, or the line was blank or a comment. */
    DONE(0),
    /** The command ran, and the application refused or failed it. */
    FAILED(1),
    /** The console refused the line: an unknown command or wrong arguments. */
    REFUSED(2),
    /** The line was "exit". */
    EXIT(0);

    private final int status;

    Outcome(int status) { this.status = status; }

    /**
     * The process's exit status for this outcome.
     *
     * @return 0, 1 or 2
     */
    public int status() { return status; }
  }

  private interface Action {
    /** Runs the command; false when the application refused or failed it. */
    boolean run(CommandLine line);
  }

  /** One command: its usage, what it does, and the action. */
  static final class Command {
    final String usage;
    final String description;
    final Action action;

    Command(String usage, String description, Action action) {
      this.usage = usage;
      this.description = description;
      this.action = action;
    }

    /** The kind of the argument at a word's index ("<instance>", "<name>", ...), or null. */
    String argumentAt(int index) {
      List<String> words = Arrays.asList(usage.replaceAll("[\\[\\].]", "").split(" "));
      if (index < words.size()) {
        return words.get(index);
      }
      String last = words.get(words.size() - 1);
      return usage.endsWith("...") ? last : null;
    }
  }

  private final VardelonLink link;
  private final StrictVardelonLink strict;
  private final Output out;
  private final Output err;
  private final Map<String, Command> commands = new LinkedHashMap<String, Command>();
  private boolean echo;
  private Integer lastOpened;
  /** Why the running command failed, when it says. */
  private String failure;

  /**
   * Makes a console that drives {@code link}.
   *
   * @param link the peer that every command calls
   * @param out where results and echoed commands go
   * @param err where errors and diagnostics go
   * @param charset the character set both streams are written in; what it cannot show is
   *     written as \\uXXXX
   */
  public VardelonConsole(VardelonLink link, OutputStream out, OutputStream err, Charset charset) {
    this(link, new Output(out, charset), new Output(err, charset));
  }

  VardelonConsole(VardelonLink link, Output out, Output err) {
    this.link = link;
    this.strict = link == null ? null : new StrictVardelonLink(link);
    this.out = out;
    this.err = err;
    defineCommands();
  }

  /**
   * Runs the console as a program; see "--help" for its arguments and exit statuses.
   *
   * @param args options, then the commands to run
   */
  public static void main(String[] args) {
    System.exit(new ConsoleProgram(System.in, System.out, System.err).run(args));
  }

  /**
   * Prints each command, after the prompt, before running it, so that a transcript shows what
   * produced each result.
   *
   * @param echo whether to print the commands
   */
  public void setEcho(boolean echo) { this.echo = echo; }

  /**
   * Runs one command line; a problem is reported without a location.
   *
   * @param text the command and its arguments
   * @return what became of it
   */
  public Outcome execute(String text) { return execute(text, ""); }

  /**
   * Runs one command line.
   *
   * @param text the command and its arguments
   * @param location what precedes a problem's report, such as "line 3: "
   * @return what became of it
   */
  public Outcome execute(String text, String location) {
    CommandLine line;
    try {
      line = new CommandLine(text);
    } catch (IllegalArgumentException e) {
      err.line(location + e.getMessage());
      return Outcome.REFUSED;
    }
    if (line.isBlank() || line.isComment()) {
      return Outcome.DONE;
    }
    if (echo) {
      out.line(PROMPT + line.text());
    }
    if (line.name().equals("exit")) {
      return Outcome.EXIT;
    }
    Command command = commands.get(line.name());
    if (command == null) {
      err.line(location + "unknown command \"" + line.name() + "\"; type help for the list");
      return Outcome.REFUSED;
    }
    failure = null;
    try {
      return command.action.run(line) ? Outcome.DONE : failed(location, line);
    } catch (VardelonException e) {
      // The application's own words when it gave them, else the library's line.
      failure = e.description() != null ? e.description() : e.reason();
      return failed(location, line);
    } catch (IllegalArgumentException e) {
      String reason = e.getMessage() == null ? "" : e.getMessage() + "; ";
      err.line(location + reason + "usage: " + command.usage);
      return Outcome.REFUSED;
    } catch (RuntimeException | OutOfMemoryError e) {
      // The command's own fault, not the console's: the next command runs as usual.
      err.line(location + line.name() + ": unexpected error: " + e);
      return Outcome.REFUSED;
    } finally {
      out.flush();
    }
  }

  private Outcome failed(String location, CommandLine line) {
    err.line(location + line.name() + ": " + (failure == null ? "failed" : failure));
    return Outcome.FAILED;
  }

  /** Makes the running command fail with this reason. */
  private boolean fail(String reason) {
    failure = reason;
    return false;
  }

  /** The names of the commands, in the order help lists them. */
  List<String> commandNames() {
    List<String> names = new ArrayList<String>(commands.keySet());
    names.add("exit");
    return names;
  }

  Map<String, Command> commands() { return Collections.unmodifiableMap(commands); }

  /**
   * What may stand at word {@code index} of a line whose words so far are {@code words}: the
   * command names first, and, when connected, the names of the variables a command reads or
   * writes: an instance's after its instance, the engine's for the uvo commands.
   */
  List<String> completions(List<String> words, int index) {
    if (index == 0) {
      return commandNames();
    }
    Command command = commands.get(words.get(0));
    String argument = command == null ? null : command.argumentAt(index);
    if ("<command>".equals(argument)) {
      return commandNames();
    }
    if (!"<name>".equals(argument) || !link.isConnected()) {
      return Collections.emptyList();
    }
    String[] names;
    if ("<instance>".equals(command.argumentAt(1))) {
      Integer instance = words.size() > 1 ? instanceNamed(words.get(1)) : null;
      names = instance == null ? null : link.variableNames(instance);
    } else {
      names = link.uvoVariableNames();
    }
    return names == null ? Collections.<String>emptyList() : Arrays.asList(names);
  }

  private void define(String usage, String description, Action action) {
    commands.put(usage.split(" ", 2)[0], new Command(usage, description, action));
  }

  /** Defines a command that needs a connection and always succeeds once it has one. */
  private void defineCall(String usage, String description, Action call) {
    define(usage, description, line -> connected() && call.run(line));
  }

  private void defineCommands() {
    define("help [<command>]", "this help, or one command's", this::help);
    define("connect", "attaches to the application, starting it if needed", line -> connect());
    define("disconnect", "lets go of the application, which keeps running", line -> {
      strict.disconnect();
      out.line("disconnected");
      return true;
    });
    define(
        "status", "the library's version, and the application's when connected", line -> status());
    defineCall("version", "the application's version", line -> print(strict.version()));
    defineCall("open <text>",
        "opens a model file; prints the new instance's number, which $ then stands for",
        line -> open(line.rest(1)));
    defineCall("reload <instance>", "reads the instance's model file again",
        line -> run(() -> strict.reload(instance(line, 1))));
    defineCall("execute <text>",
        "runs statements in the application's language; \\n outside double quotes separates them",
        line -> run(() -> strict.execute(statements(line.rest(1)))));
    defineCall("names <instance>", "the names of the instance's variables, by number from 0",
        line -> printNames(strict.variableNames(instance(line, 1))));
    defineCall("get <instance> [<name>]",
        "one variable's value, or every variable of the instance as name = value",
        line -> get(instance(line, 1), line));
    defineCall("values <instance> <number>...", "values by number, in one call",
        line -> printValues(strict.variableValues(instance(line, 1), line.integers(2))));
    defineCall(
        "set <instance> <name> <value>", "writes one variable", line -> run(() -> set(line)));
    defineCall("setvalues <instance> <number> <value> [<number> <value>]...",
        "writes several variables by number, in one call",
        line -> run(() -> setValues(instance(line, 1), line.rest(2))));
    defineCall("notify <instance> <name>", "asks to be told when the variable changes",
        line -> run(() -> strict.setVariableChangeNotification(instance(line, 1), line.word(2))));
    defineCall("uvonames", "the names of the engine-level variables",
        line -> printNames(strict.uvoVariableNames()));
    defineCall("uvoget [<name>]", "one engine-level variable's value, or every one", this::uvoGet);
    defineCall("uvovalues <number>...", "engine-level values by number",
        line -> printValues(strict.uvoVariableValues(line.integers(1))));
    defineCall("show", "shows the main window", line -> run(strict::show));
    defineCall("maximize", "maximizes the main window", line -> run(strict::maximize));
    defineCall("minimize", "minimizes the main window", line -> run(strict::minimize));
    defineCall(
        "restore", "gives the main window its normal size", line -> run(strict::restoreSize));
    defineCall("quit", "quits the application and ends the connection", line -> {
      strict.quit();
      out.line("disconnected");
      return true;
    });
  }

  private boolean help(CommandLine line) {
    if (line.size() == 1) {
      out.line(HelpText.full(commands.values()));
      return true;
    }
    Command command = commands.get(line.word(1));
    if (command == null) {
      throw new IllegalArgumentException("no command \"" + line.word(1) + "\"");
    }
    out.line(HelpText.command(command));
    return true;
  }

  private boolean connected() { return link.isConnected() || fail(NOT_CONNECTED); }

  /** A call that succeeded unless it threw, or the connection ended under it. */
  private boolean run(Runnable call) {
    call.run();
    return link.isConnected() || fail("the connection was lost");
  }

  private boolean connect() {
    strict.connect();
    out.line("connected");
    return true;
  }

  private boolean status() {
    String library = "VardelonLink " + ConsoleProgram.libraryVersion();
    if (!link.isConnected()) {
      out.line(library + ", not connected");
      return true;
    }
    out.line(library + ", connected to " + strict.version());
    return true;
  }

  private boolean print(String answer) {
    out.line(answer);
    return true;
  }

  private void set(CommandLine line) {
    int instance = instance(line, 1);
    String name = line.word(2);
    Object value = ValueParser.parse(line.rest(3));
    strict.setVariableValue(instance, name, value);
  }

  /** Opens the text and prints the instance number the application answered; $ now means it. */
  private boolean open(String text) {
    int opened = strict.open(text);
    if (opened == NO_INSTANCE) {
      return fail("nothing was opened");
    }
    lastOpened = opened;
    out.line(String.valueOf(opened));
    return true;
  }

  /** An instance argument: a number, or $ for the last opened instance. */
  private int instance(CommandLine line, int index) {
    Integer instance = instanceNamed(line.word(index));
    if (instance != null) {
      return instance;
    }
    if (line.word(index).equals(LAST_OPENED)) {
      throw new IllegalArgumentException("no instance opened yet for $");
    }
    return line.integer(index);
  }

  /** The instance a word names, or null when it names none. */
  private Integer instanceNamed(String word) {
    if (word.equals(LAST_OPENED)) {
      return lastOpened;
    }
    try {
      return Integer.valueOf(word);
    } catch (NumberFormatException e) {
      return null;
    }
  }

  /** The text with each \n outside double quotes made a line break. */
  static String statements(String text) {
    StringBuilder result = new StringBuilder();
    boolean quoted = false;
    for (int at = 0; at < text.length(); at++) {
      char c = text.charAt(at);
      if (c != '\\' || at + 1 == text.length()) {
        quoted ^= c == '"';
        result.append(c);
        continue;
      }
      char next = text.charAt(++at);
      if (!quoted && next == 'n') {
        result.append('\n');
      } else {
        // Inside quotes an escape belongs to the text, which the application reads.
        result.append(c).append(next);
      }
    }
    return result.toString();
  }

  private boolean get(int instance, CommandLine line) {
    if (line.size() > 2) {
      String name = line.word(2);
      return printValue(strict.variableValue(instance, name),
          "no value for " + name + " in instance " + instance);
    }
    return printVariables(strict.variableNames(instance),
        name -> strict.variableValue(instance, name), "no variables in instance " + instance);
  }

  private boolean uvoGet(CommandLine line) {
    if (line.size() > 1) {
      String name = line.word(1);
      return printValue(strict.uvoVariableValue(name), "no value for " + name);
    }
    return printVariables(
        strict.uvoVariableNames(), strict::uvoVariableValue, "no engine-level variables");
  }

  private boolean printValue(Object value, String whenNull) {
    if (value == null) {
      return fail(whenNull);
    }
    out.line(ValueFormatter.format(value));
    return true;
  }

  /** Each variable as name = value, read one by one. */
  private boolean printVariables(
      String[] names, Function<String, Object> valueOf, String whenNone) {
    if (names.length == 0) {
      return fail(whenNone);
    }
    for (String name : names) {
      out.line(name + " = " + ValueFormatter.format(valueOf.apply(name)));
    }
    return true;
  }

  /** Pairs of a number and a value, sent in one call. */
  private void setValues(int instance, String pairs) {
    List<String> texts = ValueParser.split(pairs);
    if (texts.size() % 2 != 0) {
      throw new IllegalArgumentException("a number without its value");
    }
    int[] numbers = new int[texts.size() / 2];
    Object[] values = new Object[numbers.length];
    for (int i = 0; i < numbers.length; i++) {
      numbers[i] = number(texts.get(2 * i));
      values[i] = ValueParser.parse(texts.get(2 * i + 1));
    }
    strict.setVariableValues(instance, numbers, values);
  }

  private static int number(String text) {
    try {
      return Integer.parseInt(text);
    } catch (NumberFormatException e) {
      throw new IllegalArgumentException("not a number: \"" + text + "\"");
    }
  }

  private boolean printNames(String[] names) {
    if (names.length == 0) {
      return fail("no variables");
    }
    for (String name : names) {
      out.line(name);
    }
    return true;
  }

  private boolean printValues(Object[] values) {
    for (int i = 0; i < values.length; i++) {
      out.line("[" + i + "] " + ValueFormatter.format(values[i]));
    }
    return true;
  }
}
